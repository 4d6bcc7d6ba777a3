// Keys into the stand-in game under Wine, through the real backends: the X11
// keyboard and window system, the Wine key helper and the key sender, with
// openbox deciding which window is active, as on a player's desktop.
#include "WineDesktop.h"

#include "automation/KeySender.h"
#include "automation/RecordingView.h"
#include "platform/fake/FakeServices.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/WineGame.h"
#include "platform/linux/WineKeyHelper.h"
#include "platform/linux/X11Keyboard.h"

// Before Xlib, whose None and Bool macros break GoogleTest's headers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace kelvo::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Kelvo's key path as the program puts it together, over the real desktop.
struct TKelvoKeys {
  TKelvoKeys() {
    Windows.OnWarning = [this](const std::string& W) { View.Log(W); };
    Keyboard.OnWarning = [this](const std::string& W) { View.Log(W); };
  }
  static TWineKeyHelperSettings HelperSettings() {
    TWineKeyHelperSettings S;
    S.HelperProgram = KELVO_KEYHELPER_EXE;
    S.WineCommand = KELVO_WINE;
    S.WinePrefix = TWineDesktop::Prefix();
    return S;
  }

  TRecordingView View;
  TLinuxClock Clock;
  TX11Display Display;
  TX11Keyboard X11Keys{Display};
  TX11WindowSystem X11Windows{Display};
  TWineKeyHelper Helper{HelperSettings(), Clock};
  TWineWindowSystem Windows{X11Windows, Helper};
  TWineKeyboard Keyboard{X11Keys, Windows};
  TFakeRandom Random;
  TFakeSound Sound;
  TFakeProcessLauncher Processes;
  TFakeHttp Http;
  bool ParsingEntireFile = false;
  TKeySender Sender{TPlatform{Clock, Keyboard, Windows, Random, Sound, Processes, Http}, View,
                    ParsingEntireFile};
};

size_t CountLines(const std::vector<std::string>& Lines, const std::string& Prefix) {
  return static_cast<size_t>(std::count_if(Lines.begin(), Lines.end(), [&](const std::string& L) {
    return L.compare(0, Prefix.size(), Prefix) == 0;
  }));
}

// The characters that reached the game window as WM_CHAR, in order.
std::string CharsReceived(const std::vector<std::string>& Keys) {
  std::string Out;
  for (const std::string& L : Keys) {
    unsigned Ch = 0;
    if (std::sscanf(L.c_str(), "game WM_CHAR 0x%x", &Ch) == 1)
      Out += static_cast<char>(Ch);
  }
  return Out;
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

class GameKeys : public ::testing::Test {
protected:
  void SetUp() override {
    if (const std::string Why = WhyNoWineDesktop(); !Why.empty())
      GTEST_SKIP() << Why;
    Desktop = std::make_unique<TWineDesktop>(TGameFiles{""});
  }
  std::unique_ptr<TWineDesktop> Desktop;
};

// The quickbar digit reaches the game in the background exactly once, both
// from Kelvo's own button (Kelvo in front) and from the automation while
// another program is in front. Synthetic X events would be dropped by Wine
// here; the helper's sent messages are not translated a second time.
TEST_F(GameKeys, TheNoFocusDigitArrivesOnceWhileAnotherWindowIsActive) {
  const unsigned long Kelvo = Desktop->MakeWindow("Kelvo");
  const unsigned long Other = Desktop->MakeWindow("A terminal");
  TKelvoKeys K;

  ASSERT_TRUE(Desktop->Activate(Kelvo));
  K.Sender.SendOneKeyNoFocus('8'); // what Button1 does; starts the helper
  ASSERT_TRUE(Desktop->WaitForEvent("slot 8")) << ::testing::PrintToString(K.View.Calls);

  ASSERT_TRUE(Desktop->Activate(Other));
  // Twenty digits, timed: the helper's round trip is three sent messages.
  const std::string Digits = "01234567890123456789";
  const auto Start = std::chrono::steady_clock::now();
  for (char D : Digits)
    K.Sender.DoSendKeys(std::string(1, D));
  const double Seconds = SecondsSince(Start);
  ASSERT_TRUE(Desktop->WaitForEvent("slot 9"));

  // Anything doubled would have arrived by now: the messages are synchronous.
  std::this_thread::sleep_for(300ms);
  const std::vector<std::string> Keys = Desktop->Keys();
  EXPECT_EQ(CharsReceived(Keys), "8" + Digits);
  EXPECT_EQ(CountLines(Keys, "game WM_KEYDOWN 0x38"), 3u);
  EXPECT_EQ(CountLines(Keys, "game WM_KEYUP 0x38 0x80"), 3u);
  EXPECT_EQ(Desktop->ActiveWindow(), Other) << "the keys must not bring the game forward";
  EXPECT_THAT(K.View.Calls, Not(Contains(HasSubstr("go through X11"))));
  std::printf("[ figures  ] helper round trip: %.2f ms per key (WM_KEYDOWN, WM_CHAR, WM_KEYUP)\n",
              Seconds * 1000 / Digits.size());
  RecordProperty("HelperMsPerKey", std::to_string(Seconds * 1000 / Digits.size()));
}

// A long string typed with the game in front arrives whole and in order,
// mixed case and punctuation included, into the game's chat input.
TEST_F(GameKeys, ALongStringTypedIntoTheActiveGameArrivesWholeAndInOrder) {
  Desktop->MakeWindow("Kelvo");
  TKelvoKeys K;
  ASSERT_TRUE(Desktop->Activate(Desktop->GameWindow()));
  std::string Text;
  const std::string Pattern = "The Quick brown FOX, 12 jumps; over: the lazy dog's back? ";
  while (Text.size() < 200)
    Text += Pattern[Text.size() % Pattern.size()];

  const auto Start = std::chrono::steady_clock::now();
  K.Sender.DoSendKeys("'" + Text);
  const double Typed = SecondsSince(Start);
  ASSERT_TRUE(WaitUntil([&] { return Desktop->Input() == Text; }, 30s))
      << "in the chat input: " << Desktop->Input();
  const double Arrived = SecondsSince(Start);

  EXPECT_EQ(CharsReceived(Desktop->Keys()), "'" + Text);
  std::printf("[ figures  ] 200 characters: typed in %.3f s, all in the game after %.3f s: "
              "%.0f keys/s\n",
              Typed, Arrived, 201 / Arrived);
  RecordProperty("KeysPerSecond", std::to_string(201 / Arrived));
  // Nothing is left held: the game sees as many releases as presses (the
  // last release may come a little after the last character).
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<std::string> Keys = Desktop->Keys();
        return CountLines(Keys, "game WM_KEYDOWN") == CountLines(Keys, "game WM_KEYUP");
      },
      5s))
      << ::testing::PrintToString(Desktop->Keys());
}

// [prtsc] is the game's VK_PRINT, sent inside Wine: the desktop's Print key
// (bound to a screenshot tool by a grab on the root window, as here) never
// goes out, and [numlock] leaves the desktop's NumLock as it was.
TEST_F(GameKeys, PrintAndNumLockReachTheGameAloneThroughTheHelper) {
  Desktop->MakeWindow("Kelvo");
  TKelvoKeys K;
  ASSERT_TRUE(Desktop->Activate(Desktop->GameWindow()));
  _XDisplay* D = Desktop->Display();
  const int PrintKey = XKeysymToKeycode(D, XK_Print);
  ASSERT_NE(PrintKey, 0);
  const int ErrorsBefore = TWineDesktop::XErrorCount();
  XGrabKey(D, PrintKey, AnyModifier, DefaultRootWindow(D), True, GrabModeAsync, GrabModeAsync);
  XSync(D, False);
  ASSERT_EQ(TWineDesktop::XErrorCount(), ErrorsBefore) << "the Print key is grabbed already";
  const bool NumLockBefore = K.X11Keys.NumLockOn();

  K.Sender.DoSendKeys("[prtsc]");
  K.Sender.DoSendKeys("[numlock]");
  ASSERT_TRUE(
      WaitUntil([&] { return CountLines(Desktop->Keys(), "game WM_KEYUP 0x90") == 1; }, 20s))
      << ::testing::PrintToString(K.View.Calls) << ::testing::PrintToString(Desktop->Keys());

  const std::vector<std::string> Keys = Desktop->Keys();
  EXPECT_EQ(CountLines(Keys, "game WM_KEYDOWN 0x2A"), 1u);
  EXPECT_EQ(CountLines(Keys, "game WM_KEYUP 0x2A"), 1u);
  EXPECT_EQ(CountLines(Keys, "game WM_KEYDOWN 0x2C"), 0u) << "Wine's key for the X Print key";
  EXPECT_EQ(CountLines(Keys, "game WM_KEYDOWN 0x90"), 1u);
  EXPECT_EQ(K.X11Keys.NumLockOn(), NumLockBefore);
  XSync(D, False);
  int Grabbed = 0;
  for (XEvent E; XCheckTypedEvent(D, KeyPress, &E);)
    Grabbed += E.xkey.keycode == static_cast<unsigned>(PrintKey);
  EXPECT_EQ(Grabbed, 0) << "the desktop's screenshot key went out";
  XUngrabKey(D, PrintKey, AnyModifier, DefaultRootWindow(D));
  EXPECT_THAT(K.View.Calls, Not(Contains(HasSubstr("was not sent"))));
}

} // namespace
} // namespace kelvo::test
