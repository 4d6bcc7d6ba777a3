#pragma once
// The hunt assist: the fight cycle and the combat style chains. For now it
// keeps the state the shell resets and the style timing settings; the fight
// cycle builds on them.
#include "automation/KeySender.h"
#include "platform/Platform.h"

#include <cstdint>

namespace kelvo {

class THuntAssist final {
public:
  // Seeds Platform's random numbers (once, from its clock) and resets the
  // hunt. Keys must outlive the assist.
  THuntAssist(const TPlatform& Platform, TKeySender& Keys);
  THuntAssist(const THuntAssist&) = delete;
  THuntAssist& operator=(const THuntAssist&) = delete;

  uint8_t AttackState = 0;
  uint8_t NextStyle = 0;
  uint8_t LastDefense = 0;
  int32_t TargetRollRange = 0;
  uint32_t DirectDamageReadyTick = 0;
  int32_t CombatDamage = 0;
  // Settings: how long before the next swing a style is typed.
  int32_t StyleTimingFudge = 0;
  int32_t MinStyleTimingFudge = 0;

  void ResetHuntState();
  void SetAttackState(uint8_t State);
  // Waiting for a pulled target (4) and in combat (6): the check timer ticks
  // every 100 ms instead of every second.
  bool WantsFastTicks() const { return AttackState == 4 || AttackState == 6; }

private:
  TKeySender& FKeys;
};

} // namespace kelvo
