/*
 * Sends key strings through a key sender over a fake platform and compares the exact records left
 * behind. A lone digit travels as messages to the game window, while longer strings and page
 * changes become keyboard events, which are held back when the program's own window is active or
 * the platform reports the game not ready. Both routes append to one record list, so tests clear
 * it between steps; refusals are read from the recording view's log.
 */
#include "automation/KeySender.h"

#include "automation/RecordingView.h"
#include "platform/UsLayout.h"
#include "platform/fake/FakePlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

using test::TRecordingView;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TKeyRecord KeyDown(uint32_t Vk, uint32_t Scan) {
  return {TKeyRecord::Key, Vk, Scan, 0, 0};
}
TKeyRecord KeyUp(uint32_t Vk, uint32_t Scan) {
  return {TKeyRecord::Key, Vk, Scan, KEYEVENTF_KEYUP, 0};
}
TKeyRecord Drain() {
  return {TKeyRecord::Drain, 0, 0, 0, 0};
}
// A message record keeps the message number in the virtual-key field, followed by wParam, lParam
// and the window, which is 42 as in the fixture.
TKeyRecord Msg(uint32_t M, uint32_t WParam, uint32_t LParam) {
  return {TKeyRecord::Message, M, WParam, LParam, 42};
}

// The game (window 42) in front, the program's windows 1 and 2 behind it.
struct TSendFixture {
  TSendFixture() {
    Windows.GameWindow = 42;
    Windows.Foreground = 42;
  }
  // Must stay the first member: the references below bind to its parts and the sender is built
  // from it, and members are initialized in declaration order.
  TFakePlatform P;
  std::vector<TKeyRecord>& Keys = P.Keys;
  TFakeKeyboard& Keyboard = P.Keyboard;
  TFakeWindowSystem& Windows = P.Windows;
  TRecordingView View;
  // The sender sees later changes to this flag, so a test can begin a parse after construction.
  bool ParsingEntireFile = false;
  TKeySender S{P.Platform(), View, ParsingEntireFile};
};

TEST(KeySender, ASingleDigitGoesStraightToTheGameWindow) {
  TSendFixture F;
  F.S.DoSendKeys("7");
  // '7' has scan code 8; the key-up message carries bit 31.
  EXPECT_THAT(F.Keys, ElementsAre(Msg(WM_KEYDOWN, 0x37, 0x080000), Msg(WM_CHAR, '7', 0x080000),
                                  Msg(WM_KEYUP, 0x37, 0x80080000u)));
  F.Keys.clear();
  F.S.DoSendKeys("77");
  EXPECT_THAT(F.Keys,
              ElementsAre(KeyDown(0x37, 8), KeyUp(0x37, 8), KeyDown(0x37, 8), KeyUp(0x37, 8)));
  F.Keys.clear();
  F.S.SendOneKeyNoFocus('8');
  EXPECT_EQ(F.Keys.size(), 3u);
  // Scan code 9 shifted left by 16 bits gives 0x090000.
  EXPECT_EQ(F.Keys[1], Msg(WM_CHAR, '8', 0x090000));
  F.Keys.clear();
  F.S.DoSendKeys("");
  EXPECT_THAT(F.Keys, IsEmpty());
}

TEST(KeySender, NothingIsTypedIntoTheMainWindowOrDuringAParseAll) {
  TSendFixture F;
  F.View.OwnActive = true;
  F.S.DoSendKeys("abc");
  F.S.DoSendKeys("7");
  F.S.DoSyncSendKeys("abc");
  F.S.ChangeQuickbarPage(3, false);
  EXPECT_THAT(F.Keys, IsEmpty());
  // Four refused calls leave a single line.
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Keys not sent: a window of Kelvo is the active one"));
  F.View.OwnActive = false;
  F.ParsingEntireFile = true;
  const uint32_t Before = F.P.Clock.Tick;
  F.S.DoSendKeys("a");
  // Outside a parse, true makes the page change advance the clock by 500.
  F.S.ChangeQuickbarPage(3, true); // nor its pause
  EXPECT_THAT(F.Keys, IsEmpty());
  EXPECT_EQ(F.P.Clock.Tick, Before);
  // The synchronous form does not look at the parse; it drains after each event.
  F.S.DoSyncSendKeys("a");
  EXPECT_THAT(F.Keys, ElementsAre(KeyDown('A', 0x1E), Drain(), KeyUp('A', 0x1E), Drain()));
}

TEST(KeySender, MissingGameWindowOrDisplayIsLogged) {
  TSendFixture F;
  F.Windows.GameWindow = 0;
  F.S.DoSendKeys("7");
  EXPECT_THAT(F.View.Take(), ElementsAre("Log SendOneKeyNoFocus: Window not found"));
  F.Keyboard.IsAvailable = false;
  F.S.DoSendKeys("abc");
  F.S.DoSendKeys("abc");
  F.S.SendOneKeyNoFocus('7');
  F.S.ChangeQuickbarPage(2, true);
  // Four calls, one line. The game window is still missing too, but the missing display takes
  // precedence, so no window error appears.
  EXPECT_THAT(F.View.Take(), ElementsAre("Log No X11 display: keys cannot be sent"));
  EXPECT_THAT(F.Keys, IsEmpty());
}

// A path that can tell the game is not in front sends no typed keys and
// says so once, until keys reach the game again; the background digit does
// not depend on it.
TEST(KeySender, TypedKeysWaitForTheGameInFrontAndSaySoOnce) {
  TSendFixture F;
  F.Windows.NotReady = "the game is not in front";
  F.S.DoSendKeys("abc");
  F.S.DoSyncSendKeys("abc");
  F.S.ChangeQuickbarPage(2, false);
  EXPECT_THAT(F.Keys, IsEmpty());
  F.S.DoSendKeys("7");
  EXPECT_EQ(F.Keys.size(), 3u);
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Keys not sent: the game is not in front"));
  F.Windows.NotReady.clear();
  F.Keys.clear();
  // A successful send re-arms the notice, so the next refusal is logged again.
  F.S.DoSendKeys("a");
  EXPECT_EQ(F.Keys.size(), 2u);
  F.Windows.NotReady = "the game is not in front";
  F.S.DoSendKeys("a");
  EXPECT_THAT(F.View.Take(), ElementsAre("Log Keys not sent: the game is not in front"));
}

TEST(KeySender, ChangeQuickbarPageHoldsShiftOverThePageNumber) {
  TSendFixture F;
  const uint32_t Before = F.P.Clock.Tick;
  F.S.ChangeQuickbarPage(3, true);
  EXPECT_THAT(F.Keys, ElementsAre(KeyDown(VK_SHIFT, 0x2A), KeyDown('3', 4), Drain(), KeyUp('3', 4),
                                  Drain(), KeyUp(VK_SHIFT, 0x2A)));
  EXPECT_EQ(F.P.Clock.Tick - Before, 500u);
  F.Keys.clear();
  F.S.ChangeQuickbarPage(12, false);
  // Two Shift events plus down, drain, up, drain for each of the digits 1 and 2: 2 + 2 * 4 = 10.
  EXPECT_EQ(F.Keys.size(), 10u); // Shift, two digits with drains, Shift
  EXPECT_EQ(F.Keys.back(), KeyUp(VK_SHIFT, 0x2A));
}

} // namespace
} // namespace kelvo
