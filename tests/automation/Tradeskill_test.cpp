/*
 * Feeds chat log lines about crafting to a scripted hunt and checks which keys the game receives
 * in reply. TCrafting sets up the tradeskill settings, sends the lines in one at a time and
 * collects the keys, the log and the sounds. A success moves a 1-based index along the progression
 * string, wrapping at the end, and sends the key found there. A failure or the trainer's message
 * sends the current key again. With a target quality set, a good enough craft on the last
 * character sends nothing and gives the notice instead.
 */
#include "automation/HuntScript.h"
#include "automation/TypedText.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

namespace kelvo {
namespace {

using test::THuntScript;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ends at the open bracket so that MadeQ can append the quality, as in "(96)".
const std::string Made = "You successfully make a Bronze Sword!  (";
const std::string Failed = "You fail to make a Bronze Sword.";
const std::string Trainer = "You must talk to your Order Trainer to raise your Weaponcraft.";

struct TCrafting {
  // The index starts at 1, the first character, so the first success sends the second key. A
  // target of 0 turns the quality check off.
  explicit TCrafting(const std::string& Progression, int32_t Target = 0,
                     const std::string& Sound = "") {
    TTradeskill& T = S.H->Tradeskill;
    T.TradeskillProgression = Progression;
    T.TradeskillTargetQuality = Target;
    T.TradeskillTargetSound = Sound;
    T.TradeSkillProgressionIdx = 1;
  }
  // Each line of the chat log, and the keys it made the game receive.
  std::vector<std::string> Run(const std::vector<std::string>& Lines) {
    std::vector<std::string> Typed;
    for (const std::string& L : Lines) {
      // One line goes in at a time, 1000 later than the time elapsed so far, and just the keys
      // added since are read. That ties a key to the line that caused it, and a line without a
      // reply gives "".
      const size_t Before = S.F.Keys.size();
      S.Run({{S.Elapsed() + 1000, L}});
      Typed.push_back(test::TypedText(S.F.Keys, Before));
    }
    return Typed;
  }
  int32_t Idx() { return S.H->Tradeskill.TradeSkillProgressionIdx; }
  // Only the automation's lines of the debug log.
  std::vector<std::string> Logged() {
    std::vector<std::string> Out;
    for (const std::string& L : S.Logged())
      if (!L.starts_with("Session"))
        Out.push_back(L);
    return Out;
  }
  THuntScript S;
};

std::string MadeQ(int Q) {
  return Made + std::to_string(Q) + ")";
}

// With "1a3" the index goes 1, 2, 3, stays for the failure, then wraps to 1 and 2, stays again and
// ends at 3. Digits go straight to the game window and show as "{3}", while the letter is typed as
// a key.
TEST(Tradeskill, CyclesThroughTheProgressionAndResendsOnFailure) {
  TCrafting C("1a3");
  EXPECT_THAT(C.Run({MadeQ(96), MadeQ(100), Failed, MadeQ(99), MadeQ(97), Failed, MadeQ(95)}),
              ElementsAre("a", "{3}", "{3}", "{1}", "a", "a", "{3}"));
  EXPECT_EQ(C.Idx(), 3);
  EXPECT_THAT(C.Logged(), IsEmpty());
}

// The first two crafts reach 100 as well but are not on the last character, so they go on. The
// third stops, yet still wraps the index to 1, which is why the fourth sends "{2}".
TEST(Tradeskill, OnlyTheLastCharactersCraftStopsAtTheTarget) {
  TCrafting C("123", 99, "BEEP");
  EXPECT_THAT(C.Run({MadeQ(100), MadeQ(100), MadeQ(100), MadeQ(100)}),
              ElementsAre("{2}", "{3}", "", "{2}"));
  EXPECT_THAT(C.Logged(), ElementsAre("Target tradeskill quality reached.  Not continuing."));
  using TCall = TFakeSound::TCall;
  // The setting "BEEP" plays two tones twice over instead of a sound file, so the name is empty in
  // these calls.
  EXPECT_THAT(C.S.F.Sound.Calls, ElementsAre(TCall{"", 1000, 250}, TCall{"", 500, 250},
                                             TCall{"", 1000, 250}, TCall{"", 500, 250}));
  EXPECT_EQ(C.Idx(), 2);
}

// Index 1 is also the last one here. Qualities 96 and 97 are below 98 and repeat the key, 98
// stops, and 94 starts the cycle again.
TEST(Tradeskill, AOneCharacterProgressionChecksEveryCraft) {
  TCrafting C("7", 98, "ding.wav");
  EXPECT_THAT(C.Run({MadeQ(96), MadeQ(97), MadeQ(98), MadeQ(94)}),
              ElementsAre("{7}", "{7}", "", "{7}"));
  EXPECT_THAT(C.S.F.Sound.Calls, ElementsAre(TFakeSound::TCall{"ding.wav", 0, 0}));
}

TEST(Tradeskill, TheTargetSoundFollowsItsSetting) {
  struct TCase {
    int32_t Target;
    const char* Sound;
    size_t Calls;
  };
  // "beep" is recognised in any case and makes four calls. Another name such as "beeps" makes one,
  // and an empty name or a target of 0 makes none.
  const TCase Cases[] = {{99, "Beep", 4}, {99, "", 0}, {99, "beeps", 1}, {0, "beep", 0}};
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Sound);
    TCrafting C("12", T.Target, T.Sound);
    C.Run({MadeQ(99), MadeQ(100)});
    EXPECT_EQ(C.S.F.Sound.Calls.size(), T.Calls);
  }
}

// The trainer's message leaves the index alone, so the key at 2 is sent again and the next success
// would move on to 3.
TEST(Tradeskill, TheTrainersMessageResendsTheCurrentKey) {
  TCrafting C("123");
  C.S.H->Tradeskill.TradeSkillProgressionIdx = 2;
  EXPECT_THAT(C.Run({Trainer}), ElementsAre("{2}"));
  EXPECT_THAT(C.Logged(), ElementsAre("Tradeskill capped! Progression \"123\" Index 2"));
  EXPECT_EQ(C.Idx(), 2);
}

TEST(Tradeskill, OffItDoesNothing) {
  TCrafting C("", 99, "beep");
  EXPECT_THAT(C.Run({MadeQ(100), Failed, Trainer}), ElementsAre("", "", ""));
  EXPECT_THAT(C.Logged(), IsEmpty());
  EXPECT_THAT(C.S.F.Sound.Calls, IsEmpty());
}

// A chat command may put the index anywhere; nothing outside the string is read.
TEST(Tradeskill, AnIndexOutsideTheStringSendsNothingAndRestartsAtOne) {
  struct TCase {
    int32_t Idx;
    std::string Line;
  };
  // Index 0 would become a valid 1 if it were stepped first, so the range must be checked before
  // the step. That order also keeps INT_MAX from overflowing.
  const TCase Cases[] = {
      {4, MadeQ(96)}, {0, MadeQ(96)}, {-3, Failed}, {9, Trainer}, {INT_MAX, MadeQ(96)}};
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Idx);
    TCrafting C("123");
    C.S.H->Tradeskill.TradeSkillProgressionIdx = T.Idx;
    // The bad line sends nothing and sets the index to 1, so the success after it steps to 2.
    EXPECT_THAT(C.Run({T.Line, MadeQ(96)}), ElementsAre("", "{2}"));
    EXPECT_THAT(C.Logged(),
                ::testing::Contains("Tradeskill progression index " + std::to_string(T.Idx) +
                                    " is outside \"123\": no key sent, index set to 1"));
  }
}

TEST(Tradeskill, TheIndexSetByChatCommandWrapsAndChecksTheTarget) {
  TCrafting C("123", 99);
  // The command arrives as a chat line and puts the index on the last character, so the very next
  // craft is checked against the target.
  C.Run({"@@You say, \"tradeskillprogressionidx 3\""});
  EXPECT_THAT(C.Run({MadeQ(99), MadeQ(50)}), ElementsAre("", "{2}"));
  EXPECT_THAT(C.Logged(), ElementsAre("Target tradeskill quality reached.  Not continuing."));
}

// The index goes from 1 to 2, wraps to 1 when 99 meets the target, and stays there on the failure.
TEST(Tradeskill, AWholeFileParseStepsAndLogsButSendsAndSoundsNothing) {
  test::TTempDir Dir;
  const std::string Log = Dir / "chat.log";
  test::WriteFile(Log, "[12:00:00] " + MadeQ(96) + "\r\n[12:00:01] " + MadeQ(99) +
                           "\r\n[12:00:02] " + Failed + "\r\n");
  TCrafting C("12", 99, "beep");
  C.S.H->ParseEntireFile(Log);
  EXPECT_EQ(C.Idx(), 1);
  EXPECT_EQ(test::TypedText(C.S.F.Keys), "");
  EXPECT_THAT(C.S.F.Sound.Calls, IsEmpty());
  EXPECT_THAT(C.Logged(),
              ::testing::Contains("Target tradeskill quality reached.  Not continuing."));
}

TEST(Tradeskill, TheSettingsAreShownAtStart) {
  struct TCase {
    const char* Progression;
    int32_t Target;
    std::vector<std::string> Lines;
  };
  // Without a progression the target is not mentioned either, even when it is set.
  const TCase Cases[] = {
      {"123",
       99,
       {"Tradeskill progression set to: 123",
        "Will stop at 99 or higher quality.  Notification sound: beep"}},
      {"123", 0, {"Tradeskill progression set to: 123"}},
      {"", 99, {}},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Progression);
    TCrafting C(T.Progression, T.Target, "beep");
    C.S.H->ShowTradeskillSettings();
    EXPECT_EQ(C.Logged(), T.Lines);
  }
}

} // namespace
} // namespace kelvo
