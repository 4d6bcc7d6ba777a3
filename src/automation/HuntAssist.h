#pragma once
// The hunt assist: plays the character's fights while the log is followed.
// It has no timer of its own: the engine's parser event handlers call its
// steps (in the order each handler writes down, page refreshes between
// them) and the check timer's tick calls TimerStep. The fight cycle is in
// HuntFight.cpp, the combat style chains and their timing in StyleChains.cpp.
//
// Tick counts are the clock's unsigned 32-bit milliseconds and wrap; every
// comparison of them is unsigned, the buff timeout's difference excepted.
// Pauses go through the clock's Sleep and are skipped while a whole file is
// parsed (the keys are dropped by the key sender then).
#include "automation/KeySender.h"
#include "automation/MainView.h"
#include "automation/StyleProfile.h"
#include "chatparse/ChatParse.h"
#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class THuntAssist final {
public:
  // Seeds Platform's random numbers (once, from its clock) and resets the
  // hunt. Everything given must outlive the assist; Profile is read at every
  // use, so a reload takes effect at the next action.
  THuntAssist(const TPlatform& Platform, TKeySender& Keys, TMainView& View,
              const TStyleControlInfo& Profile, TDAOCChatParser& Parser,
              const bool& ParsingEntireFile);
  THuntAssist(const THuntAssist&) = delete;
  THuntAssist& operator=(const THuntAssist&) = delete;

  // 0 idle, 1 hunting, 2 about to stand up, 3 pulling, 4 pull sent, 5 attack
  // begun, 6 in combat, 7 resting.
  uint8_t AttackState = 0;
  int32_t CombatStartDamage = 0;
  int32_t CombatDamage = 0;
  uint32_t RestUntilTick = 0;
  uint32_t PullTimeoutTick = 0;
  uint32_t DirectDamageReadyTick = 0;
  int32_t TargetRollRange = 0;
  int32_t LastBuffTick = 0;
  // Names of dropped items waiting to be picked up; none when empty.
  std::optional<std::vector<std::string>> PendingLoot;
  uint32_t AttackStartTick = 0;
  uint32_t CombatEndTick = 0;
  // Style slot: even 2..18 pending, the odd one after it typed; 0 none.
  uint8_t NextStyle = 0;
  // The last enemy attack: 0 hit us, 1 missed, 2 parried, 3 blocked.
  uint8_t LastDefense = 0;
  uint32_t StylePreparedTick = 0;
  // Settings: how long before the next swing a style is typed, and its floor.
  int32_t StyleTimingFudge = 0;
  int32_t MinStyleTimingFudge = 0;
  int32_t StyleTimingSamples[3] = {};
  int32_t StyleTimingSampleIndex = 0;
  // The check timer's interval as last set (ms); the timing samples allow
  // for two of its ticks.
  uint32_t CheckTimerInterval = 1000;

  void ResetHuntState();
  void SetAttackState(uint8_t State);
  void SetNextStyle(uint8_t Slot);
  bool StyleInProgress() const { return NextStyle % 2 == 1 && NextStyle >= 3 && NextStyle <= 19; }
  bool StyleChainBusy() const;
  bool HuntActive() const;
  bool IsNoPull() const;
  bool IsEBPAssist() const;
  bool TargetMatches(const std::string& Name) const;
  // Waiting for a pulled target (4) and in combat (6): the check timer ticks
  // every 100 ms instead of every second.
  bool WantsFastTicks() const { return AttackState == 4 || AttackState == 6; }
  // When the character's next swing is expected.
  uint32_t NextOutAttackTick() const;

  void FaceTarget();
  void CastDirectDamage();
  void CastBuffs();
  void SelectRandomTarget();
  void StartAttack();
  void AdjustRestTime(bool FromFightEnd);
  void PickUpLoot();
  void CheckStyleRuined();
  void CheckPrepareStyle();
  void DoPrepareStyle();
  void AddStyleTimingSample();

  // The check timer's step for the current state.
  void TimerStep();

  // Handler steps. Where the engine refreshes a page between two steps of
  // one handler, the handler is split: ...Start before the refresh, ...End
  // after it.
  void PullTarget(const std::string& Name); // after ParserTarget's refreshes
  void ParserTargetNotInView();
  void IncomingAttack();      // between the trace and the page refresh
  void OutgoingAttackStart(); // before UpdateOutAttackDelay
  void OutgoingAttackEnd();   // before UpdateOutAttackStats
  void ParserCombatTarget();
  void ParserHealed(int32_t Amount);
  void ParserExperience(); // after ParserExperience's refreshes
  void ParserStandUp();
  void ParserDeath();
  void ParserDrop();
  void ParserPickUp();
  void ParserBlock() { Defended(3, "Block", 8); }
  void ParserParry() { Defended(2, "Parry", 14); }
  void ParserEnemyHit();
  void ParserEnemyMiss();
  void ParserStylePerformed();
  void ParserStyleFailed();
  void ParserNotInCombatMode();
  void ParserStylePrepared() { AddStyleTimingSample(); }
  void ParserMustPerform() { AddStyleTimingSample(); }
  void ParserTooFatigued() { AddStyleTimingSample(); }

private:
  void Trace(std::string_view Text) { FKeys.Trace(Text); }
  uint32_t Now() { return FClock.GetTickCount(); }
  void Pause(uint32_t Ms);
  // The block (3) or parry (2) handler: starts the chain at Slot.
  void Defended(uint8_t Defense, const char* Name, uint8_t Slot);

  TClock& FClock;
  TRandom& FRandom;
  TKeySender& FKeys;
  TMainView& FView;
  const TStyleControlInfo& FProfile;
  TDAOCChatParser& FParser;
  const bool& FParsingEntireFile;
};

// The attack state for the player: "idle", "hunting", ... ("state N" beyond 7).
std::string AttackStateName(uint8_t State);

} // namespace kelvo
