// The hunt assist's combat style chains: which style is typed next, the
// game's verdict on it, and the timing that lands it just before the swing.
#include "automation/HuntAssist.h"

#include <algorithm>
#include <limits>

namespace kelvo {

// An odd slot means the style one below it has been typed and awaits its verdict. While this
// returns true, Defended keeps the slot, so a fresh block at 10 cannot restart the chain at 8.
bool THuntAssist::StyleChainBusy() const {
  switch (NextStyle) {
  case 3:
  case 5:
  case 7:
  case 9:
  case 10:
  case 11:
  case 12:
  case 15:
  case 16:
  case 17:
  case 18:
    return true;
  default:
    return false;
  }
}

uint32_t THuntAssist::NextOutAttackTick() const {
  return FParser.LastOutAttackTick + static_cast<uint32_t>(FParser.Enemies.OutIntervalAvg);
}

void THuntAssist::Defended(uint8_t Defense, const char* Name, uint8_t Slot) {
  if (!HuntActive())
    return;
  if (AttackState == 0 && !IsNoPull() && !IsEBPAssist())
    return;
  Trace(Name);
  // Recorded even when a busy chain keeps its slot, so DoPrepareStyle can still answer this
  // defence once the chain is back at 2.
  LastDefense = Defense;
  if (!StyleChainBusy())
    SetNextStyle(Slot);
  StartAttack();
}

// Slots 8 and 14 are chain openers chosen but not yet typed. Once typed they have become 9 or 15,
// and a later enemy swing no longer cancels them.
void THuntAssist::CheckStyleRuined() {
  if (NextStyle != 8 && NextStyle != 14)
    return;
  Trace("Dammit that in attack ruined our style we were going to choose");
  SetNextStyle(2);
}

void THuntAssist::ParserEnemyHit() {
  LastDefense = 0;
  CheckStyleRuined();
}

void THuntAssist::ParserEnemyMiss() {
  LastDefense = 1;
  CheckStyleRuined();
}

void THuntAssist::CheckPrepareStyle() {
  if (NextStyle < 2 || StyleInProgress())
    return;
  if (AttackState == 5) {
    DoPrepareStyle();
    return;
  }
  // The rest of a block or parry chain follows at once.
  if (NextStyle == 10 || NextStyle == 12 || NextStyle == 16 || NextStyle == 18) {
    DoPrepareStyle();
    return;
  }
  if (FParser.Enemies.OutIntervalAvg == 0) {
    DoPrepareStyle();
    return;
  }
  // Within StyleTimingFudge before the expected swing; a swing already
  // overdue waits for the next one to be seen.
  const uint32_t T = NextOutAttackTick();
  const uint32_t Now = FClock.GetTickCount();
  // Both ends are exclusive: with T at 10000 and a fudge of 600, the key goes out from 9401 to
  // 9999.
  if (T - static_cast<uint32_t>(StyleTimingFudge) < Now && Now < T)
    DoPrepareStyle();
}

void THuntAssist::DoPrepareStyle() {
  if (NextStyle == 2 && (LastDefense == 2 || LastDefense == 3)) {
    Trace("DoPrepareStyle: Overriding due to in attack");
    NextStyle = LastDefense == 2 ? 14 : 8;
  }
  FKeys.DoSendKeys(FProfile.StyleKeys(NextStyle));
  StylePreparedTick = FClock.GetTickCount();
  const uint8_t Old = NextStyle;
  NextStyle = static_cast<uint8_t>(Old + 1);
  Trace("style " + std::to_string(Old) + " now prepared (" + std::to_string(NextStyle) + ")");
}

void THuntAssist::ParserStylePerformed() {
  if (AttackState != 6)
    return;
  const uint8_t Old = NextStyle;
  // Steps to the next slot that has keys. After 9 with no StyleBlock2, it passes 10 and 11 and
  // stops at 12 if StyleBlock3 is set, else 13 wraps to 2. Slot 2 ends the loop even without keys,
  // so an empty profile cannot spin forever.
  while (NextStyle != 2 && FProfile.StyleKeys(NextStyle).empty()) {
    if (NextStyle == 0 || NextStyle == 7 || NextStyle == 13 || NextStyle >= 19)
      NextStyle = 2;
    else
      ++NextStyle;
  }
  // Slot 0 types nothing in CheckPrepareStyle, so this mode waits for the next defence instead of
  // repeating the default style.
  if (IsEBPAssist() && NextStyle == 2)
    NextStyle = 0;
  Trace("Style success. going from style " + std::to_string(Old) + " to " +
        std::to_string(NextStyle));
}

void THuntAssist::ParserStyleFailed() {
  if (AttackState != 6)
    return;
  Trace("Style failed, reseting to default style");
  SetNextStyle(2);
}

void THuntAssist::ParserNotInCombatMode() {
  // The game refused the style: the next-style step types it again.
  if (StyleInProgress())
    --NextStyle;
}

void THuntAssist::AddStyleTimingSample() {
  if (StylePreparedTick == 0)
    return;
  const uint64_t Sample =
      uint64_t{FClock.GetTickCount() - StylePreparedTick} + 2 * uint64_t{CheckTimerInterval};
  // The last three samples form a ring; 400, 500 and 600 give a fudge of 500. The cap keeps a very
  // long wait from turning negative in the cast.
  StyleTimingSamples[StyleTimingSampleIndex] =
      static_cast<int32_t>(std::min<uint64_t>(Sample, std::numeric_limits<int32_t>::max()));
  StyleTimingSampleIndex = (StyleTimingSampleIndex + 1) % 3;
  int64_t Sum = 0;
  for (const int32_t S : StyleTimingSamples)
    Sum += S;
  StyleTimingFudge = static_cast<int32_t>(Sum / 3);
  if (StyleTimingFudge < MinStyleTimingFudge)
    StyleTimingFudge = MinStyleTimingFudge;
}

} // namespace kelvo
