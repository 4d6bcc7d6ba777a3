// The X11 backend against a real X server (Xvfb under xvfb-run, no window
// manager): the tests make their own windows of the game's class and read
// back the key events that reach them.
#include "automation/KeySender.h"
#include "automation/RecordingView.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/X11Keyboard.h"

// Before Xlib, whose None and Bool macros break GoogleTest's headers.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using namespace kelvo;

namespace {

// Generous: only a hung server takes this long.
constexpr auto Timeout = std::chrono::seconds(20);

struct TNewWindow {
  const char* Class; // nullptr: no WM_CLASS
  const char* Title; // nullptr: no title
  int Width = 200, Height = 100;
  bool Mapped = true;
  int Parent = -1; // index of an earlier window to nest in (a frame)
};

class X11Test : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "DISPLAY is unset: these tests need an X server (scripts/test.sh runs "
                      "them under xvfb-run)";
    // Xvfb resets when its last client leaves, as the previous test did, and
    // refuses connections meanwhile.
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!(D = XOpenDisplay(nullptr)) && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(D, nullptr) << "DISPLAY is set but cannot be opened";
    Root = DefaultRootWindow(D);
    // A key held past the repeat delay on a slow machine would add events.
    XKeyboardState Keyboard{};
    XGetKeyboardControl(D, &Keyboard);
    RepeatWasOn = Keyboard.global_auto_repeat == AutoRepeatModeOn;
    XAutoRepeatOff(D);
  }
  void TearDown() override {
    if (!D)
      return;
    // The server outlives this test process: leave its root as we found it.
    XDeleteProperty(D, Root, XInternAtom(D, "_NET_ACTIVE_WINDOW", False));
    XDeleteProperty(D, Root, XInternAtom(D, "_NET_CLIENT_LIST", False));
    if (RepeatWasOn)
      XAutoRepeatOn(D);
    XCloseDisplay(D); // destroys the test's windows
  }

  Window MakeWindow(const TNewWindow& S, Window Parent = None) {
    const Window W =
        XCreateSimpleWindow(D, Parent ? Parent : Root, 0, 0, S.Width, S.Height, 0, 0, 0);
    if (S.Class) {
      XClassHint Hint{const_cast<char*>(S.Class), const_cast<char*>(S.Class)};
      XSetClassHint(D, W, &Hint);
    }
    if (S.Title)
      XStoreName(D, W, S.Title);
    XSelectInput(D, W, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    if (S.Mapped) {
      XMapWindow(D, W);
      // A child is viewable once its frame is; its MapNotify comes anyway.
      EXPECT_TRUE(WaitFor([W](const XEvent& E) {
        return E.type == MapNotify && E.xmap.window == W;
      })) << "window never mapped";
    }
    XSync(D, False);
    return W;
  }
  std::vector<Window> MakeWindows(const std::vector<TNewWindow>& NewWindows) {
    std::vector<Window> Out;
    for (const TNewWindow& S : NewWindows)
      Out.push_back(MakeWindow(S, S.Parent >= 0 ? Out[S.Parent] : None));
    return Out;
  }

  void Focus(Window W) {
    XSetInputFocus(D, W, RevertToPointerRoot, CurrentTime);
    XSync(D, False);
  }
  void SetRootWindows(const char* Property, const std::vector<Window>& Windows) {
    std::vector<long> Items(Windows.begin(), Windows.end());
    XChangeProperty(D, Root, XInternAtom(D, Property, False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Items.data()),
                    static_cast<int>(Items.size()));
    XSync(D, False);
  }

  // Reads events until one matches; false after the timeout.
  template <class TPred> bool WaitFor(TPred Match) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (std::chrono::steady_clock::now() < Deadline) {
      if (XPending(D) == 0) {
        pollfd P{ConnectionNumber(D), POLLIN, 0};
        poll(&P, 1, 100);
        continue;
      }
      XEvent E;
      XNextEvent(D, &E);
      if (E.type == MappingNotify) // spare keycodes bound by the backend
        XRefreshKeyboardMapping(&E.xmapping);
      if (Match(E))
        return true;
    }
    return false;
  }
  // The next Count key events, waited for.
  std::vector<XKeyEvent> ReadKeys(size_t Count) {
    std::vector<XKeyEvent> Out;
    while (Out.size() < Count && WaitFor([&](const XEvent& E) {
             if (E.type == KeyPress || E.type == KeyRelease)
               Out.push_back(E.xkey);
             return E.type == KeyPress || E.type == KeyRelease;
           })) {
    }
    return Out;
  }
  // Key events still queued once both connections are in step with the server.
  size_t LeftoverKeys(TX11Display& X) {
    XSync(X.Get(), False);
    XSync(D, False);
    size_t Count = 0;
    while (XPending(D) > 0) {
      XEvent E;
      XNextEvent(D, &E);
      Count += E.type == KeyPress || E.type == KeyRelease;
    }
    return Count;
  }

  Display* D = nullptr;
  Window Root = None;
  bool RepeatWasOn = false;
};

// "+b shift": press or release, the key's unshifted keysym, Shift in the state.
std::vector<std::string> Describe(const std::vector<XKeyEvent>& Keys) {
  std::vector<std::string> Out;
  for (XKeyEvent K : Keys) {
    const char* Name = XKeysymToString(XLookupKeysym(&K, 0));
    Out.push_back((K.type == KeyPress ? "+" : "-") + std::string(Name ? Name : "?") +
                  (K.state & ShiftMask ? " shift" : ""));
  }
  return Out;
}

struct TKeyStep {
  uint8_t Vk;
  uint32_t Flags;
};
void Type(TKeyboard& K, std::initializer_list<TKeyStep> Steps) {
  for (const TKeyStep& S : Steps)
    K.KeybdEvent(S.Vk, 0, S.Flags);
}
constexpr uint32_t Up = KEYEVENTF_KEYUP, Ext = KEYEVENTF_EXTENDEDKEY;

} // namespace

TEST_F(X11Test, TypesKeysIntoTheFocusedWindow) {
  const Window Game = MakeWindow({"DAoCMWC", "Dark Age of Camelot"});
  Focus(Game);
  TX11Display X;
  TX11Keyboard Keys(X);
  ASSERT_TRUE(Keys.Available());

  Type(Keys, {{0x10, 0},
              {0x07, 0},
              {0x07, Up}, // 0x07: no mapping, nothing sent
              {'B', 0},
              {'B', Up},
              {0x10, Up},
              {0x0D, Ext},
              {0x0D, Ext | Up},
              {0x77, 0},
              {0x77, Up},
              {0xDB, 0},
              {0xDB, Up},
              {0xDD, 0},
              {0xDD, Up}});

  const auto Events = ReadKeys(12);
  EXPECT_EQ(Describe(Events),
            (std::vector<std::string>{"+Shift_L", "+b shift", "-b shift", "-Shift_L shift",
                                      "+Return", "-Return", "+F8", "-F8", "+bracketleft",
                                      "-bracketleft", "+bracketright", "-bracketright"}));
  for (const XKeyEvent& E : Events) {
    EXPECT_EQ(E.window, Game);
    EXPECT_FALSE(E.send_event) << "typed keys come from the server's input stream";
  }
  EXPECT_EQ(LeftoverKeys(X), 0u);
}

// A US layout has no F13-F16, and Break only as Control+Pause: those keys get
// a keycode of their own for as long as the display is open.
TEST_F(X11Test, KeysMissingFromTheLayoutGetASpareKeycode) {
  const Window Game = MakeWindow({"DAoCMWC", "Dark Age of Camelot"});
  Focus(Game);
  std::vector<XKeyEvent> Events;
  {
    TX11Display X;
    TX11Keyboard Keys(X);
    Type(Keys, {{0x7C, 0},
                {0x7C, Up},
                {0x7F, 0},
                {0x03, 0},
                {0x03, Up},
                {0x7F, Up},
                {0x7C, 0},
                {0x7C, Up},
                {0x7D, Up},  // a release without its press: nothing to bind, nothing sent
                {0x7D, 0}}); // held when the display closes
    Events = ReadKeys(9);
    // Named while the keycodes still carry their keysyms.
    EXPECT_EQ(Describe(Events),
              (std::vector<std::string>{"+F13", "-F13", "+F16", "+Break", "-Break", "-F16", "+F13",
                                        "-F13", "+F14"}));
    EXPECT_EQ(LeftoverKeys(X), 0u);
  }
  ASSERT_EQ(Events.size(), 9u);
  // Closing lets go of the held key before its keycode loses F14.
  const auto Release = ReadKeys(1);
  ASSERT_EQ(Release.size(), 1u);
  EXPECT_EQ(Release[0].type, KeyRelease);
  EXPECT_EQ(Release[0].keycode, Events[8].keycode);
  EXPECT_NE(Events[0].keycode, Events[2].keycode);
  EXPECT_NE(Events[2].keycode, Events[3].keycode);
  EXPECT_EQ(Events[0].keycode, Events[6].keycode) << "a bound key is reused";
  XSync(D, False);
  for (int I : {0, 2, 3, 8}) {
    int PerKey = 0;
    KeySym* Map = XGetKeyboardMapping(D, static_cast<KeyCode>(Events[I].keycode), 1, &PerKey);
    for (int J = 0; J < PerKey; ++J)
      EXPECT_EQ(Map[J], static_cast<KeySym>(NoSymbol))
          << "keycode " << Events[I].keycode << " not given back";
    XFree(Map);
  }
}

// A desktop may reload its keymap over a spare keycode: the key then moves
// to another spare, and the keycode stays as the desktop left it.
TEST_F(X11Test, ASpareTakenBackIsLeftAlone) {
  const Window Game = MakeWindow({"DAoCMWC", "Dark Age of Camelot"});
  Focus(Game);
  KeySym Theirs = XK_F20;
  std::vector<XKeyEvent> Events;
  {
    TX11Display X;
    TX11Keyboard Keys(X);
    Type(Keys, {{0x7C, 0}, {0x7C, Up}});
    Events = ReadKeys(2);
    ASSERT_EQ(Describe(Events), (std::vector<std::string>{"+F13", "-F13"}));
    XChangeKeyboardMapping(D, static_cast<int>(Events[0].keycode), 1, &Theirs, 1);
    XSync(D, False);
    Type(Keys, {{0x7C, 0}, {0x7C, Up}});
    const auto Again = ReadKeys(2);
    EXPECT_EQ(Describe(Again), (std::vector<std::string>{"+F13", "-F13"}));
    ASSERT_EQ(Again.size(), 2u);
    EXPECT_NE(Again[0].keycode, Events[0].keycode);
  }
  int PerKey = 0;
  KeySym* Map = XGetKeyboardMapping(D, static_cast<KeyCode>(Events[0].keycode), 1, &PerKey);
  EXPECT_EQ(Map[0], Theirs);
  XFree(Map);
  KeySym Nothing = NoSymbol;
  XChangeKeyboardMapping(D, static_cast<int>(Events[0].keycode), 1, &Nothing, 1);
  XSync(D, False);
}

TEST(X11Display, NothingHappensWithoutADisplay) {
  TX11Display X(":999");
  TX11Keyboard Keys(X);
  TX11WindowSystem Windows(X);
  bool Drained = false;
  Keys.SetDrainHook([&] { Drained = true; });

  EXPECT_FALSE(Keys.Available());
  EXPECT_FALSE(Windows.Available());
  Keys.KeybdEvent('A', 0, 0);
  Keys.SetNumLock(true);
  Keys.DrainKeyMessages();
  Windows.SendKeyMessage(1, WM_KEYDOWN, '7', 0);
  EXPECT_FALSE(Keys.NumLockOn());
  EXPECT_FALSE(Drained);
  EXPECT_EQ(Windows.ForegroundWindow(), 0u);
  EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), 0u);
  EXPECT_EQ(Windows.WindowTitle(1), "");
}

TEST_F(X11Test, FindWindowByClassChoosesTheGameWindow) {
  struct TCase {
    const char* Name;
    const char* Query;
    std::vector<TNewWindow> Windows;
    int Want; // index into Windows; -1: none
  } Cases[] = {
      {"no window of the class", "DAoCMWC", {{"xterm", "xterm"}}, -1},
      {"own class", "DAoCMWC", {{"xterm", "x"}, {"DAoCMWC", "Dark Age of Camelot"}}, 1},
      {"class without regard to case", "daocmwc", {{"DAoCMWC", "Dark Age of Camelot"}}, 0},
      {"Wine's class", "DAoCMWC", {{"camelot.exe", "Dark Age of Camelot"}}, 0},
      {"Wine's class in capitals", "DAoCMWC", {{"CAMELOT.EXE", "Dark Age of Camelot"}}, 0},
      {"Wine's class only for the game", "xterm", {{"camelot.exe", "Dark Age of Camelot"}}, -1},
      {"other classes by name", "xterm", {{"camelot.exe", "x"}, {"XTerm", "x"}}, 1},
      {"1x1 IME window is never the game",
       "DAoCMWC",
       {{"camelot.exe", "Default IME", 1, 1}, {"camelot.exe", "Dark Age of Camelot"}},
       1},
      {"only the IME window", "DAoCMWC", {{"camelot.exe", "Default IME", 1, 1}}, -1},
      {"game before its dialog",
       "DAoCMWC",
       {{"camelot.exe", "Code of Conduct"}, {"camelot.exe", "Dark Age of Camelot"}},
       1},
      {"not a known dialog",
       "DAoCMWC",
       {{"camelot.exe", "Code of Conduct"}, {"camelot.exe", "x"}},
       1},
      {"viewable before unmapped",
       "DAoCMWC",
       {{"camelot.exe", "Dark Age of Camelot", 200, 100, false},
        {"camelot.exe", "Code of Conduct"}},
       1},
      {"unmapped when nothing else", "DAoCMWC", {{"camelot.exe", "x", 200, 100, false}}, 0},
      {"inside a window manager's frame",
       "DAoCMWC",
       {{nullptr, nullptr, 220, 120}, {"camelot.exe", "Dark Age of Camelot", 200, 100, true, 0}},
       1},
  };
  TX11Display X;
  TX11WindowSystem Windows(X);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Made = MakeWindows(C.Windows);
    EXPECT_EQ(Windows.FindWindowByClass(C.Query), C.Want < 0 ? 0 : Made[C.Want]);
    for (auto W = Made.rbegin(); W != Made.rend(); ++W) // frames after what they hold
      XDestroyWindow(D, *W);
    XSync(D, False);
  }
}

TEST_F(X11Test, FindWindowByClassUsesTheClientListWhenThereIsOne) {
  const auto Made =
      MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"DAoCMWC", "Dark Age of Camelot"}});
  TX11Display X;
  TX11WindowSystem Windows(X);
  EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Made[0]); // first found among equals
  SetRootWindows("_NET_CLIENT_LIST", {Made[1]});
  EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Made[1]);
}

TEST_F(X11Test, SendKeyMessageReachesTheGameWithoutFocus) {
  const auto Made = MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"xterm", "terminal"}});
  Focus(Made[1]);
  TX11Display X;
  TX11WindowSystem Windows(X);

  Windows.SendKeyMessage(Made[0], WM_KEYDOWN, '7', 0x00080001);
  Windows.SendKeyMessage(Made[0], WM_CHAR, '7', 0x00080001);
  Windows.SendKeyMessage(Made[0], WM_KEYDOWN, 0x07, 0); // no mapping
  Windows.SendKeyMessage(Made[0], WM_KEYUP, '7', 0xC0080001);

  const auto Events = ReadKeys(2);
  EXPECT_EQ(Describe(Events), (std::vector<std::string>{"+7", "-7"}));
  for (const XKeyEvent& E : Events) {
    EXPECT_EQ(E.window, Made[0]);
    EXPECT_TRUE(E.send_event);
  }
  EXPECT_EQ(LeftoverKeys(X), 0u) << "nothing for WM_CHAR, nothing for the focused window";
}

TEST_F(X11Test, VanishedWindowIsNoError) {
  const auto Made = MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"DAoCMWC", "gone"}});
  TX11Display X;
  TX11WindowSystem Windows(X);
  XDestroyWindow(D, Made[1]);
  XSync(D, False);

  EXPECT_EQ(Windows.WindowTitle(Made[1]), "");
  const int AfterTitle = X.ErrorCount();
  EXPECT_GT(AfterTitle, 0);
  Windows.SendKeyMessage(Made[1], WM_KEYDOWN, '7', 0);
  XSync(X.Get(), False); // the error of a sent event arrives later
  EXPECT_GT(X.ErrorCount(), AfterTitle);
  EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Made[0]); // the connection still works
}

TEST_F(X11Test, ForegroundWindowIsTheActiveOrFocusedWindow) {
  const auto Made = MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"xterm", "terminal"}});
  TX11Display X;
  TX11WindowSystem Windows(X);
  Focus(Made[0]);
  EXPECT_EQ(Windows.ForegroundWindow(), Made[0]);
  Focus(Made[1]);
  EXPECT_EQ(Windows.ForegroundWindow(), Made[1]);
  // A window manager's word wins over the X focus (its frame may hold that).
  SetRootWindows("_NET_ACTIVE_WINDOW", {Made[0]});
  EXPECT_EQ(Windows.ForegroundWindow(), Made[0]);
}

TEST_F(X11Test, WindowTitleReadsTheNetNameThenTheIcccmName) {
  const auto Made =
      MakeWindows({{"DAoCMWC", "old name"}, {"DAoCMWC", "Code of Conduct"}, {"DAoCMWC", nullptr}});
  const char Utf8[] = "Dark Age \xC3\xBC \xE2\x80\x93 Camelot"; // u-umlaut, en dash
  XChangeProperty(D, Made[0], XInternAtom(D, "_NET_WM_NAME", False),
                  XInternAtom(D, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Utf8), std::strlen(Utf8));
  XSync(D, False);
  TX11Display X;
  TX11WindowSystem Windows(X);
  EXPECT_EQ(Windows.WindowTitle(Made[0]), "Dark Age \xFC ? Camelot");
  EXPECT_EQ(Windows.WindowTitle(Made[1]), "Code of Conduct");
  EXPECT_EQ(Windows.WindowTitle(Made[2]), "");
  EXPECT_EQ(Windows.WindowTitle(0), "");
}

TEST_F(X11Test, NumLockRoundTripsThroughXkb) {
  TX11Display X;
  TX11Keyboard Keys(X);
  const unsigned Mask = XkbKeysymToModifiers(D, XK_Num_Lock);
  ASSERT_NE(Mask, 0u) << "the server's keymap binds no modifier to Num_Lock";
  auto ServerSaysOn = [&] {
    XkbStateRec State{};
    XkbGetState(D, XkbUseCoreKbd, &State);
    return (State.locked_mods & Mask) != 0;
  };
  const bool Before = ServerSaysOn();
  for (bool On : {!Before, Before, true, false}) {
    Keys.SetNumLock(On);
    EXPECT_EQ(Keys.NumLockOn(), On);
    XSync(X.Get(), False);
    EXPECT_EQ(ServerSaysOn(), On);
  }
  Keys.SetNumLock(Before);
}

TEST_F(X11Test, DrainKeyMessagesCallsTheHook) {
  TX11Display X;
  TX11Keyboard Keys(X);
  Keys.DrainKeyMessages(); // no hook: nothing
  int Calls = 0;
  Keys.SetDrainHook([&] { ++Calls; });
  Keys.DrainKeyMessages();
  EXPECT_EQ(Calls, 1);
}

// The main window's sending operations on the real backend: what a player's
// key string becomes in the game's window, and where nothing may be typed.
namespace {

struct TSender {
  TX11Display X;
  TX11Keyboard Keyboard{X};
  TX11WindowSystem Windows{X};
  TFakePlatform Fakes;
  test::TRecordingView View;
  const bool ParsingEntireFile = false;
  TKeySender H{
      {Fakes.Clock, Keyboard, Windows, Fakes.Random, Fakes.Sound, Fakes.Processes, Fakes.Http},
      View,
      ParsingEntireFile};
};

} // namespace

TEST_F(X11Test, KeyStringsArriveInTheFocusedGameWindow) {
  const auto Made = MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"kelvo", "Kelvo"}});
  TSender S;
  Focus(Made[0]);
  S.H.DoSendKeys("+a[cr][f8][[]");
  EXPECT_EQ(Describe(ReadKeys(12)),
            (std::vector<std::string>{"+Shift_L", "+a shift", "-a shift", "-Shift_L shift",
                                      "+Return", "-Return", "+F8", "-F8", "+bracketleft",
                                      "-bracketleft", "+bracketright", "-bracketright"}));
  EXPECT_EQ(LeftoverKeys(S.X), 0u);
  EXPECT_TRUE(S.View.Calls.empty());
}

TEST_F(X11Test, ADigitReachesTheGameWithoutFocusButNothingIsTypedIntoKelvo) {
  const auto Made =
      MakeWindows({{"DAoCMWC", "Dark Age of Camelot"}, {"xterm", "terminal"}, {"kelvo", "Kelvo"}});
  TSender S;
  Focus(Made[1]);
  S.H.SendOneKeyNoFocus('7');
  const auto Events = ReadKeys(2);
  EXPECT_EQ(Describe(Events), (std::vector<std::string>{"+7", "-7"}));
  for (const XKeyEvent& E : Events) {
    EXPECT_EQ(E.window, Made[0]);
    EXPECT_TRUE(E.send_event);
  }
  // Kelvo in front: neither key strings nor digits are sent anywhere.
  Focus(Made[2]);
  S.View.OwnActive = true;
  S.H.DoSendKeys("abc");
  S.H.DoSendKeys("7");
  S.H.ChangeQuickbarPage(2, false);
  EXPECT_EQ(LeftoverKeys(S.X), 0u);
}

TEST_F(X11Test, AMissingGameWindowIsLogged) {
  const Window Other = MakeWindow({"xterm", "terminal"});
  Focus(Other);
  TSender S;
  S.H.DoSendKeys("7");
  EXPECT_EQ(S.View.Calls, (std::vector<std::string>{"Log SendOneKeyNoFocus: Window not found"}));
  EXPECT_EQ(LeftoverKeys(S.X), 0u);
}
