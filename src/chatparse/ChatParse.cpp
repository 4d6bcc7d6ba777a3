#include "chatparse/ChatParse.h"

#include "chatparse/TextHelpers.h"
#include "common/KelvoError.h"
#include "common/Text.h"

#include <algorithm>
#include <cstring>

namespace kelvo {

namespace {

constexpr size_t StampLen = 11; // "[hh:mm:ss] "

// The message text of a line starts at character 12, after the timestamp.
inline bool HasPrefix(std::string_view L, std::string_view P) {
  return L.size() >= StampLen + P.size() &&
         std::memcmp(L.data() + StampLen, P.data(), P.size()) == 0;
}
inline bool HasSuffix(std::string_view L, std::string_view P) {
  return L.ends_with(P);
}
inline bool Contains(std::string_view L, std::string_view P) {
  return L.find(P) != std::string_view::npos;
}

} // namespace

TDAOCChatParser::TDAOCChatParser(TClock& Clock) : FClock(Clock) {}

void TDAOCChatParser::ParseLine(std::string_view NewLine) {
  Line.assign(NewLine.data(), NewLine.size());
  const std::string_view L = Line;
  if (L.empty())
    return;
  if (L.starts_with("*** ")) {
    HeaderLine(L);
    return;
  }
  UpdateClock(L);
  Dispatch(L);
}

void TDAOCChatParser::HeaderLine(std::string_view L) {
  const int Len = static_cast<int>(L.size());
  const int Day = StrToIntDef(CutView(L, Len - 15, 2), 31);
  const int Month = MonthNumber(CutView(L, Len - 19, 3));
  const int Year = StrToIntDef(CutView(L, Len - 3, 4), 1899);
  LogDate = EncodeDate(Year, Month, Day);
  const int Hour = StrToIntDef(CutView(L, Len - 12, 2), 0);
  const int Min = StrToIntDef(CutView(L, Len - 9, 2), 0);
  const int Sec = StrToIntDef(CutView(L, Len - 6, 2), 0);
  LogTime = EncodeTime(Hour, Min, Sec, 0);
  if (CutView(L, 14, 6) == "Opened") {
    LogOpen = true;
    Raise(OnLogOpened);
  } else {
    LogOpen = false;
    Raise(OnLogClosed);
  }
}

void TDAOCChatParser::UpdateClock(std::string_view L) {
  const int Hour = StrToIntDef(CutView(L, 2, 2), 0);
  const int Min = StrToIntDef(CutView(L, 5, 2), 0);
  const int Sec = StrToIntDef(CutView(L, 8, 2), 0);
  const TDateTime T = EncodeTime(Hour, Min, Sec, 0);
  if (T < LogTime)
    LogDate += 1;
  LogTime = T;
}

void TDAOCChatParser::Dispatch(std::string_view L) {
  // The order decides: suffix tests come before the "You ..." prefixes and
  // the contains tests come last (a quoted " drops " stays a say line).
  if (HasPrefix(L, "(Region)"))
    RegionLine(L);
  else if (HasPrefix(L, " In "))
    LocationLine(L);
  else if (HasPrefix(L, "@@You say, \""))
    SayLine(L);
  else if (HasPrefix(L, "@@You send, \"") || HasPrefix(L, "@@[Guild] ") ||
           HasPrefix(L, "You target "))
    ; // recognised, nothing to record
  else if (HasSuffix(L, " attacks you and you evade the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Evades, OnEvade);
  else if (HasSuffix(L, " attacks you and you parry the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Parries, OnParry);
  else if (HasSuffix(L, " attacks you and you block the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Blocks, OnBlock);
  else if (HasSuffix(L, " attacks you and misses!"))
    IncomingOutcome(L, 35, &TAttackStats::Misses, OnEnemyMiss);
  else if (HasSuffix(L, " evades your attack!") || HasSuffix(L, " parries your attack!"))
    OutgoingMiss();
  else if (HasPrefix(L, "You have been asked to make a "))
    TaskGiven(L);
  else if (HasPrefix(L, "You prepare to perform a "))
    StylePrepared(L);
  else if (HasPrefix(L, "You fail to execute your "))
    StyleFailed();
  else if (HasPrefix(L, "You perform your "))
    StylePerformed(L);
  else if (HasPrefix(L, "You miss!"))
    OutgoingMiss();
  else if (HasPrefix(L, "You attack "))
    OutgoingMelee(L);
  else if (HasPrefix(L, "You shoot "))
    OutgoingRanged(L);
  else if (HasPrefix(L, "You get "))
    YouGet(L);
  else if (HasPrefix(L, "You successfully make "))
    ItemMade(L);
  else if (HasPrefix(L, "You fail to make "))
    Raise(OnCraftFailed);
  else if (HasPrefix(L, "You must talk to your Order Trainer to raise "))
    Raise(OnTrainerNeeded);
  else if (HasPrefix(L, "You hit for ") || HasPrefix(L, "You cast a "))
    ; // recognised, nothing to record
  else if (HasPrefix(L, "You have died. "))
    Raise(OnDeath);
  else if (HasPrefix(L, "Your target is not in view!"))
    Raise(OnTargetNotInView);
  else if (HasPrefix(L, "You must be in combat mode to select your next attack style!"))
    Raise(OnNotInCombatMode);
  else if (HasPrefix(L, "You examine "))
    ExamineLine(L);
  else if (HasPrefix(L, "You stand up."))
    Raise(OnStandUp);
  else if (HasPrefix(L, " Hit ESCAPE to exit."))
    Raise(OnEscapeToExit);
  else if (HasSuffix(L, " dies!"))
    EnemyDies(L);
  else if (HasPrefix(L, "You enter combat mode and target ["))
    CombatTarget(L);
  else if (HasPrefix(L, "You are too fatigued to perform "))
    TooFatigued();
  else if (HasPrefix(L, "You wield the "))
    Wield();
  else if (HasPrefix(L, "You must perform the "))
    Raise(OnMustPerform);
  else if (HasPrefix(L, "[ALL]:  ]"))
    AllChatLine(L);
  else if (HasSuffix(L, " extra damage!"))
    ExtraDamage(L);
  else if (HasPrefix(L, "You are healed by "))
    Healed(L);
  else if (Contains(L, " gives you "))
    Sale(L);
  else if (Contains(L, " made for "))
    TaskReminder(L);
  else if (Contains(L, " hits your "))
    IncomingHit(L);
  else if (Contains(L, " drops "))
    Drop(L);
}

void TDAOCChatParser::Reset() {
  ZoneKnown = false;
  Zone.clear();
  LogDate = 0;
  LogTime = 0;
  Experience = 0;
  LastOutAttackTime = 0;
  LastOutAttackTick = 0;
  Enemies.Clear();
  Drops.Clear();
  ClearCraftQuality();
}

std::string TDAOCChatParser::ZoneKey() const {
  std::string K = Zone;
  std::replace(K.begin(), K.end(), ' ', '_');
  return K;
}

int32_t TDAOCChatParser::CraftQualityCount(int Quality) const {
  if (Quality >= 94 && Quality <= 100)
    return CraftQualityCounts[Quality - 94];
  return Quality == 101 ? CraftTotal : 0;
}

int32_t TDAOCChatParser::CraftCountSince(int Quality) const {
  return Quality >= 94 && Quality <= 100 ? CraftSince[Quality - 94] : 0;
}

void TDAOCChatParser::ClearCraftQuality() {
  std::fill(std::begin(CraftQualityCounts), std::end(CraftQualityCounts), 0);
  CraftTotal = 0;
}

void TDAOCChatParser::SetZone(std::string_view Name) {
  Zone.assign(Name.data(), Name.size());
  ZoneKnown = true;
  ZoneMaps.LoadForZone(ZoneKey());
  Raise(OnZoneEnter);
}

void TDAOCChatParser::SetTarget(std::string_view Name) {
  // Copy first: Name may point into Line, which a handler could replace.
  Target.assign(Name.data(), Name.size());
  Raise(OnTarget);
  Enemies.SelectEnemy(Target);
}

} // namespace kelvo
