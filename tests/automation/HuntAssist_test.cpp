/*
 * Builds a hunt assist on fake services and checks that construction seeds the random generator
 * with the clock's tick and leaves the state idle, and that a reset clears a fight in progress.
 */
#include "automation/HuntAssist.h"

#include "automation/RecordingView.h"
#include "platform/fake/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvo {
namespace {

using ::testing::ElementsAre;

TEST(HuntAssist, SeedsTheRandomNumbersOnceFromTheClockAndStartsIdle) {
  TFakePlatform P;
  P.Clock.Tick = 123456;
  test::TRecordingView View;
  const bool Parsing = false;
  TKeySender Keys(P.Platform(), View, Parsing);
  THuntAssist Hunt(P.Platform(), Keys);
  EXPECT_THAT(P.Random.Seeds, ElementsAre(123456u));
  EXPECT_EQ(Hunt.AttackState, 0);
  EXPECT_EQ(Hunt.TargetRollRange, 10);
  Hunt.SetAttackState(6);
  Hunt.NextStyle = 2;
  Hunt.CombatDamage = 40;
  EXPECT_TRUE(Hunt.WantsFastTicks());
  Hunt.ResetHuntState();
  EXPECT_EQ(Hunt.AttackState, 0);
  EXPECT_EQ(Hunt.NextStyle, 0);
  EXPECT_EQ(Hunt.CombatDamage, 0);
  EXPECT_FALSE(Hunt.WantsFastTicks());
  // Still a single entry: a reset clears the fight without seeding again.
  EXPECT_THAT(P.Random.Seeds, ElementsAre(123456u));
}

} // namespace
} // namespace kelvo
