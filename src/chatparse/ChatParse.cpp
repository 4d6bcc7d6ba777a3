#include "chatparse/ChatParse.h"

#include "chatparse/BlankScan.h"
#include "chatparse/TextHelpers.h"
#include "common/KelvoError.h"
#include "common/Text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kelvo {

namespace {

constexpr size_t StampLen = 11; // "[hh:mm:ss] "

// The message text of a line starts at character 12, after the timestamp.
// Most tests fail on their first byte, so that is compared before the rest.
// The fifth byte tells the many "You ..." texts apart.
template <size_t N> inline bool HasPrefix(std::string_view L, const char (&P)[N]) {
  constexpr size_t Len = N - 1;
  constexpr size_t K = Len >= 5 ? 4 : Len - 1;
  return L.size() >= StampLen + Len && L[StampLen] == P[0] && L[StampLen + K] == P[K] &&
         SameBytes(L.data() + StampLen, P, Len);
}
template <size_t N> inline bool HasSuffix(std::string_view L, const char (&P)[N]) {
  constexpr size_t Len = N - 1;
  return L.size() >= Len && L[L.size() - 2] == P[Len - 2] &&
         SameBytes(L.data() + L.size() - Len, P, Len);
}

} // namespace

TDAOCChatParser::TDAOCChatParser(TClock& Clock) : FClock(Clock) {}

void TDAOCChatParser::ParseLine(std::string_view NewLine) {
  Line.assign(NewLine.data(), NewLine.size());
  ParseStoredLine(Line);
}

void TDAOCChatParser::ParseStoredLine(std::string_view L) {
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
  // Worked out afresh for every line: skipping lines that repeat the last
  // stamp saves less than the mispredicted branch costs, as whether a line
  // repeats its stamp is as good as random. The usual "hh:mm:ss" is read as
  // one eight-byte word; anything else goes the field-by-field way.
  if constexpr (std::endian::native == std::endian::little) {
    if (L.size() >= 9) {
      uint64_t W;
      std::memcpy(&W, L.data() + 1, 8);
      // Bytes 0-1, 3-4 and 6-7 are the digits; 2 and 5 are not looked at.
      constexpr uint64_t High = 0xF0F000F0F000F0F0ull, Threes = 0x3030003030003030ull,
                         Sixes = 0x0606000606000606ull, Low = 0x0F0F000F0F000F0Full;
      // A byte is a digit when its high half is 3, also after adding 6.
      if ((W & High) == Threes && ((W + Sixes) & High) == Threes) {
        // Each pair's value lands in its first byte; none exceeds 99, so no
        // byte carries into the next.
        const uint64_t D = W & Low;
        const uint64_t V = D * 10 + (D >> 8);
        const auto Hour = static_cast<unsigned>(V & 0xFF),
                   Min = static_cast<unsigned>((V >> 24) & 0xFF),
                   Sec = static_cast<unsigned>((V >> 48) & 0xFF);
        if ((Hour < 24) & (Min < 60) & (Sec < 60)) {
          // EncodeTime's own value for a whole second.
          SetLogTime(static_cast<int>((Hour * 3600 + Min * 60 + Sec) * 1000) / MSecsPerDay);
          return;
        }
      }
    }
  }
  UpdateClockByFields(L);
}

void TDAOCChatParser::UpdateClockByFields(std::string_view L) {
  SetLogTime(EncodeTime(StrToIntDef(CutView(L, 2, 2), 0), StrToIntDef(CutView(L, 5, 2), 0),
                        StrToIntDef(CutView(L, 8, 2), 0), 0));
}

// The message tests run in a fixed order and the first match decides: the
// suffix tests sit between groups of prefix tests, and the contains tests
// come last (a quoted " drops " stays a say line). Prefix texts with another
// first byte (or, for "You ...", another fifth byte) cannot match, so each
// group only tries the texts that can; their order within a group is kept.
void TDAOCChatParser::Dispatch(std::string_view L) {
  const char First = L.size() > StampLen ? L[StampLen] : '\0';
  const char Fifth = L.size() > StampLen + 4 ? L[StampLen + 4] : '\0';

  switch (First) {
  case '(':
    if (HasPrefix(L, "(Region)")) {
      RegionLine(L);
      return;
    }
    break;
  case ' ':
    if (HasPrefix(L, " In ")) {
      LocationLine(L);
      return;
    }
    break;
  case '@':
    if (HasPrefix(L, "@@You say, \"")) {
      SayLine(L);
      return;
    }
    if (HasPrefix(L, "@@You send, \"") || HasPrefix(L, "@@[Guild] "))
      return; // recognised, nothing to record
    break;
  case 'Y':
    if (HasPrefix(L, "You target "))
      return; // recognised, nothing to record
    break;
  default:
    break;
  }

  if (HasSuffix(L, " attacks you and you evade the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Evades, OnEvade);
  else if (HasSuffix(L, " attacks you and you parry the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Parries, OnParry);
  else if (HasSuffix(L, " attacks you and you block the blow!"))
    IncomingOutcome(L, 47, &TAttackStats::Blocks, OnBlock);
  else if (HasSuffix(L, " attacks you and misses!"))
    IncomingOutcome(L, 35, &TAttackStats::Misses, OnEnemyMiss);
  else if (HasSuffix(L, " evades your attack!") || HasSuffix(L, " parries your attack!"))
    OutgoingMiss();
  else if (First == 'Y' && DispatchYou(L, Fifth))
    ;
  else if (First == ' ' && HasPrefix(L, " Hit ESCAPE to exit."))
    Raise(OnEscapeToExit);
  else if (HasSuffix(L, " dies!"))
    EnemyDies(L);
  else if (First == 'Y' && Fifth == 'e' && HasPrefix(L, "You enter combat mode and target ["))
    CombatTarget(L);
  else if (First == 'Y' && Fifth == 'a' && HasPrefix(L, "You are too fatigued to perform "))
    TooFatigued();
  else if (First == 'Y' && Fifth == 'w' && HasPrefix(L, "You wield the "))
    Wield();
  else if (First == 'Y' && Fifth == 'm' && HasPrefix(L, "You must perform the "))
    Raise(OnMustPerform);
  else if (First == '[' && HasPrefix(L, "[ALL]:  ]"))
    AllChatLine(L);
  else if (HasSuffix(L, " extra damage!"))
    ExtraDamage(L);
  else if (First == 'Y' && Fifth == 'a' && HasPrefix(L, "You are healed by "))
    Healed(L);
  else
    DispatchContains(L);
}

// The "You ..." texts that come between the outgoing misses and " dies!",
// grouped by their fifth byte; true when one matched.
bool TDAOCChatParser::DispatchYou(std::string_view L, char Fifth) {
  switch (Fifth) {
  case 'h':
    if (HasPrefix(L, "You have been asked to make a "))
      TaskGiven(L);
    else if (HasPrefix(L, "You hit for "))
      ; // recognised, nothing to record
    else if (HasPrefix(L, "You have died. "))
      Raise(OnDeath);
    else
      return false;
    return true;
  case 'p':
    if (HasPrefix(L, "You prepare to perform a "))
      StylePrepared(L);
    else if (HasPrefix(L, "You perform your "))
      StylePerformed(L);
    else
      return false;
    return true;
  case 'f':
    if (HasPrefix(L, "You fail to execute your "))
      StyleFailed();
    else if (HasPrefix(L, "You fail to make "))
      Raise(OnCraftFailed);
    else
      return false;
    return true;
  case 'm':
    if (HasPrefix(L, "You miss!"))
      OutgoingMiss();
    else if (HasPrefix(L, "You must talk to your Order Trainer to raise "))
      Raise(OnTrainerNeeded);
    else if (HasPrefix(L, "You must be in combat mode to select your next attack style!"))
      Raise(OnNotInCombatMode);
    else
      return false;
    return true;
  case 'a':
    if (!HasPrefix(L, "You attack "))
      return false;
    OutgoingMelee(L);
    return true;
  case 's':
    if (HasPrefix(L, "You shoot "))
      OutgoingRanged(L);
    else if (HasPrefix(L, "You successfully make "))
      ItemMade(L);
    else if (HasPrefix(L, "You stand up."))
      Raise(OnStandUp);
    else
      return false;
    return true;
  case 'g':
    if (!HasPrefix(L, "You get "))
      return false;
    YouGet(L);
    return true;
  case 'c':
    return HasPrefix(L, "You cast a "); // recognised, nothing to record
  case ' ':
    if (!HasPrefix(L, "Your target is not in view!"))
      return false;
    Raise(OnTargetNotInView);
    return true;
  case 'e':
    if (!HasPrefix(L, "You examine "))
      return false;
    ExamineLine(L);
    return true;
  default:
    return false;
  }
}

// The four "contains" rows in one pass over the line: the first occurrence
// of each text, then the first row (in table order) that has one. All four
// begin with a blank and a letter of their own.
void TDAOCChatParser::DispatchContains(std::string_view L) {
  static constexpr std::string_view Gives = " gives you ", Made = " made for ",
                                    Hits = " hits your ", Drops = " drops ";
  int PosMade = 0, PosHits = 0, PosDrops = 0;
  const char* D = L.data();
  const size_t N = L.size();
  const auto At = [&](size_t I, std::string_view P) {
    return I + P.size() <= N && SameBytes(D + I, P.data(), P.size());
  };
  // Looks at a blank at I; true when the sale row decided the line.
  const auto Candidate = [&](size_t I) {
    switch (D[I + 1]) {
    case 'g':
      if (At(I, Gives)) {
        Sale(L, static_cast<int>(I) + 1);
        return true;
      }
      break;
    case 'm':
      if (!PosMade && At(I, Made))
        PosMade = static_cast<int>(I) + 1;
      break;
    case 'h':
      if (!PosHits && At(I, Hits))
        PosHits = static_cast<int>(I) + 1;
      break;
    case 'd':
      if (!PosDrops && At(I, Drops))
        PosDrops = static_cast<int>(I) + 1;
      break;
    default:
      break;
    }
    return false;
  };
  if (ScanBlanksBefore(D, 0, N, Candidate, 'g', 'm', 'h', 'd'))
    return;
  if (PosMade)
    TaskReminder(L);
  else if (PosHits)
    IncomingHit(L, PosHits);
  else if (PosDrops)
    Drop(L, PosDrops);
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
