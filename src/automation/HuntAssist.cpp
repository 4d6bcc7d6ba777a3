/*
 * Seeds the random numbers from the clock, then puts the hunt into its idle starting state; later
 * state changes go through a setter that traces them.
 */
#include "automation/HuntAssist.h"

#include "common/DateTime.h"

#include <cmath>
#include <string>

namespace kelvo {

THuntAssist::THuntAssist(const TPlatform& Platform, TKeySender& Keys) : FKeys(Keys) {
  // Before anything may draw a number: each run rolls differently.
  const auto NowMs = static_cast<uint64_t>(std::llround(Platform.Clock.Now() * MSecsPerDay));
  Platform.Random.Seed(NowMs ^ Platform.Clock.GetTickCount());
  ResetHuntState();
}

void THuntAssist::ResetHuntState() {
  AttackState = 0;
  NextStyle = 0;
  LastDefense = 0;
  TargetRollRange = 10;
  // Zero lets the first direct damage go out without waiting.
  DirectDamageReadyTick = 0;
  CombatDamage = 0;
}

void THuntAssist::SetAttackState(uint8_t State) {
  FKeys.Trace("Setting attack state to: " + std::to_string(State));
  AttackState = State;
}

} // namespace kelvo
