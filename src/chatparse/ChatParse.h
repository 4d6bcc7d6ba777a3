#pragma once
// The chat line parser: one raw chat log line at a time becomes state changes
// and events. It knows nothing about files (FileChatParse binds it to one).
//
// A line is recognised by fixed message texts tested in a fixed order; names
// and numbers are cut out at fixed 1-based positions. Events are raised
// synchronously from inside ParseLine; a handler sees the parser in the state
// documented per event and may call into its lists.
#include "chatparse/AttackStats.h"
#include "chatparse/DropList.h"
#include "common/DateTime.h"
#include "platform/Clock.h"
#include "zones/ZoneMaps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo {

class TDAOCChatParser;

// An empty slot is skipped.
using TChatEvent = std::function<void(TDAOCChatParser& Sender)>;
using TChatIntEvent = std::function<void(TDAOCChatParser& Sender, int32_t Value)>;
using TChatTextEvent = std::function<void(TDAOCChatParser& Sender, const std::string& Text)>;

// Every TChatEvent slot, in slot order, for code that wires all of them.
#define KELVO_CHAT_EVENTS(X)                                                                       \
  X(OnZoneEnter)                                                                                   \
  X(OnZoneLeave)                                                                                   \
  X(OnLocation)                                                                                    \
  X(OnTarget)                                                                                      \
  X(OnIncomingStats)                                                                               \
  X(OnTradeskillTask) X(OnExperience) X(OnLogClosed) X(OnLogOpened) X(OnDeath) X(OnSay) X(OnParry) \
      X(OnBlock) X(OnIncomingAttack) X(OnOutgoingAttack) X(OnDrop) X(OnStandUp) X(OnPickUp)        \
          X(OnStyleFailed) X(OnStylePerformed) X(OnStylePrepared) X(OnTargetNotInView)             \
              X(OnNotInCombatMode) X(OnCraftFailed) X(OnEscapeToExit) X(OnCombatTarget)            \
                  X(OnTooFatigued) X(OnEnemyDies) X(OnExtraDamage) X(OnBountyPoints)               \
                      X(OnRealmPoints) X(OnWield) X(OnEvade) X(OnEnemyMiss) X(OnEnemyHit)          \
                          X(OnMustPerform) X(OnMasterpiece) X(OnTrainerNeeded)

class TDAOCChatParser {
public:
  // Clock gives the system tick count recorded with each attack; it must
  // outlive the parser.
  explicit TDAOCChatParser(TClock& Clock);
  virtual ~TDAOCChatParser() = default;
  TDAOCChatParser(const TDAOCChatParser&) = delete;
  TDAOCChatParser& operator=(const TDAOCChatParser&) = delete;

  // Handles one raw line without its line end. Throws KelvoError("Invalid
  // argument to time encode") for an impossible timestamp (the clock is then
  // unchanged) and "Invalid argument to date encode" for an impossible header
  // date; Line holds the new line either way.
  void ParseLine(std::string_view NewLine);
  // The same for a line a reader has already put in Line; Text is the same
  // text (often still in the reader's buffer, where it is read from). A
  // handler may replace Line or close the log: no text of the line is looked
  // at again once an event has been raised.
  void ParseStoredLine(std::string_view Text);
  // Clears the per-log state; the points, target, task, location, said text,
  // CraftSince and the zone maps survive.
  virtual void Reset();

  TDateTime LogDateTime() const { return LogDate + LogTime; }
  // Zone with every blank replaced by "_".
  std::string ZoneKey() const;
  int32_t CraftQualityCount(int Quality) const;
  int32_t CraftCountSince(int Quality) const;
  void ClearCraftQuality();

  // Shared handler steps.
  void SetZone(std::string_view Name);
  void SetTarget(std::string_view Name);

  // Fields, in declaration order; all readable by event handlers.
  bool ZoneKnown = false;
  std::string Zone;
  int32_t LocEast = 0;
  int32_t LocSouth = 0;
  TDateTime LogDate = 0;
  TDateTime LogTime = 0;
  TChatEvent OnZoneEnter, OnZoneLeave, OnLocation;
  std::string Target;
  TChatEvent OnTarget;
  TZoneMapList ZoneMaps;
  TAttackStatsList Enemies;
  TChatEvent OnIncomingStats;
  std::string TaskNPC;
  std::string TaskItem;
  TChatEvent OnTradeskillTask;
  int64_t Experience = 0;
  int32_t BountyPoints = 0;
  int32_t RealmPoints = 0;
  TChatEvent OnExperience;
  TDropItemList Drops;
  TChatEvent OnLogClosed, OnLogOpened;
  TChatIntEvent OnCraftMade;
  TChatEvent OnDeath, OnSay;
  std::string SaidText;
  TChatEvent OnParry, OnBlock, OnIncomingAttack, OnOutgoingAttack, OnDrop, OnStandUp, OnPickUp,
      OnStyleFailed, OnStylePerformed, OnStylePrepared;
  std::string Line;
  TChatEvent OnTargetNotInView, OnNotInCombatMode;
  bool LogOpen = false;
  TChatEvent OnCraftFailed, OnEscapeToExit, OnCombatTarget, OnTooFatigued, OnEnemyDies,
      OnExtraDamage;
  TDateTime LastOutAttackTime = 0;
  uint32_t LastOutAttackTick = 0;
  TChatEvent OnBountyPoints, OnRealmPoints, OnWield, OnEvade, OnEnemyMiss, OnEnemyHit,
      OnMustPerform;
  TChatIntEvent OnHealed;
  TChatTextEvent OnAllChat;
  TChatEvent OnMasterpiece, OnTrainerNeeded;
  int32_t CraftQualityCounts[7] = {}; // qualities 94..100
  int32_t CraftTotal = 0;
  int32_t CraftSince[7] = {}; // qualities 94..100

protected:
  TClock& FClock;

private:
  void Raise(const TChatEvent& Event) {
    if (Event)
      Event(*this);
  }
  void HeaderLine(std::string_view L);
  void UpdateClock(std::string_view L);
  // Stamps that are not plain digits, and bad stamps with their error.
  [[gnu::noinline]] void UpdateClockByFields(std::string_view L);
  // A time before the last one means the day has turned.
  void SetLogTime(TDateTime T) {
    if (T < LogTime)
      LogDate += 1;
    LogTime = T;
  }
  void Dispatch(std::string_view L);
  bool DispatchYou(std::string_view L, char Fifth);
  void DispatchContains(std::string_view L);

  // Combat lines.
  void IncomingOutcome(std::string_view L, int SuffixLen, int32_t TAttackStats::*Counter,
                       const TChatEvent& Event);
  // P: 1-based position of " hits your ".
  void IncomingHit(std::string_view L, int P);
  void IncomingInterval();
  void OutgoingMelee(std::string_view L);
  void OutgoingMiss();
  void OutgoingRanged(std::string_view L);
  void OutgoingInterval();
  void StyleFailed();
  void StylePrepared(std::string_view L);
  void StylePerformed(std::string_view L);
  void ExtraDamage(std::string_view L);
  void TooFatigued();
  void Wield();
  void EnemyDies(std::string_view L);
  void CombatTarget(std::string_view L);
  void Healed(std::string_view L);

  // Progress, loot and crafting lines.
  void YouGet(std::string_view L);
  // P: 1-based position of " drops ".
  void Drop(std::string_view L, int P);
  // P: 1-based position of " gives you ".
  void Sale(std::string_view L, int P);
  void ItemMade(std::string_view L);
  void TaskGiven(std::string_view L);
  void TaskReminder(std::string_view L);

  // Region, location, chat and session lines.
  void RegionLine(std::string_view L);
  void LocationLine(std::string_view L);
  void SayLine(std::string_view L);
  void ExamineLine(std::string_view L);
  void AllChatLine(std::string_view L);
};

} // namespace kelvo
