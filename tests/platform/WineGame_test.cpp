// The Wine key helper's client against a stand-in "wine" script that speaks
// the helper's protocol, and the window system and keyboard built on it.
#include "platform/UsLayout.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyboard.h"
#include "platform/linux/WineGame.h"
#include "platform/linux/WineKeyHelper.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace kelvo {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Splits at line feeds and drops them. A line feed at the end adds no empty entry, so "a\nb\n"
// gives two strings.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Out;
  std::istringstream In(Text);
  for (std::string L; std::getline(In, L);)
    Out.push_back(L);
  return Out;
}

// A folder with a helper program file and a "wine" script. The script logs
// its start (argument and WINEPREFIX) and every command to calls.txt, then
// answers as the helper does, in text mode (CR LF) like the real one: the
// game's window is 4660, in front while a file "front" exists in the folder,
// gone while a file "nogame" exists. Body replaces the answering loop when
// given.
struct TFakeWine {
  // Helper and Wine are declared further down but already set here, since member initialisers run
  // before the constructor's body.
  explicit TFakeWine(const std::string& Body = "") {
    // The script only logs this path and never runs it, so any content will do; the file just has
    // to exist.
    WriteFile(Helper, "not really a program");
    const std::string Log = Dir / "calls.txt";
    // A command is logged before it is answered, so a call that got its answer is already in
    // calls.txt. In the case block the first match wins, so 'find DAoCMWC', 'find die', 'title
    // 4660' and 'send 4660 ' must stay above their wildcard forms. 'find die' exits without an
    // answer, which plays a helper that ends in the middle of a call. The state files are looked
    // up anew for each command, so a test can change them while the script runs.
    WriteFile(Wine, "#!/bin/sh\n"
                    "echo \"start $1 ${WINEPREFIX:-none} $WINEDEBUG\" >> '" +
                        Log + "'\n" +
                        (Body.empty() ? "printf 'ready\\r\\n'\n"
                                        "while IFS= read -r line; do\n"
                                        "  echo \"$line\" >> '" +
                                            Log +
                                            "'\n"
                                            "  front=notfront; [ -e '" +
                                            std::string(Dir / "front") +
                                            "' ] && front=front\n"
                                            "  case \"$line\" in\n"
                                            "    'find DAoCMWC') [ -e '" +
                                            std::string(Dir / "nogame") +
                                            "' ] && printf 'hwnd 0\\r\\n' || "
                                            "printf 'hwnd 4660\\r\\n' ;;\n"
                                            "    front) printf '%s\\r\\n' $front ;;\n"
                                            "    input*) [ $front = front ] && printf 'ok\\r\\n' "
                                            "|| printf 'notfront\\r\\n' ;;\n"
                                            "    foreground) [ $front = front ] && printf "
                                            "'hwnd 4660\\r\\n' || printf 'hwnd 9\\r\\n' ;;\n"
                                            "    'title 4660') printf 'title Dark Age of "
                                            "Camelot\\r\\n' ;;\n"
                                            "    title*) printf 'title \\r\\n' ;;\n"
                                            "    'find die') exit 1 ;;\n"
                                            "    find*) printf 'hwnd 0\\r\\n' ;;\n"
                                            "    'send 4660 '*) printf 'ok\\r\\n' ;;\n"
                                            "    send*) printf 'error 1400\\r\\n' ;;\n"
                                            "    quit) exit 0 ;;\n"
                                            "  esac\n"
                                            "done\n"
                                      : Body));
    std::filesystem::permissions(Wine, std::filesystem::perms::owner_all);
  }
  // Ten seconds leave room for a slow machine. The limits matter only when no answer comes, and
  // the test for that sets a shorter start limit.
  TWineKeyHelperSettings Settings(const std::string& Prefix = "/games/prefix") const {
    TWineKeyHelperSettings S;
    S.HelperProgram = Helper;
    S.WineCommand = Wine;
    S.WinePrefix = Prefix;
    S.StartTimeoutMs = 10000;
    S.AnswerTimeoutMs = 10000;
    return S;
  }
  // The "quit" line appears only once the helper has been destroyed, so tests that compare the
  // whole log end the helper first.
  std::vector<std::string> Calls() const { return Lines(ReadFile(Dir / "calls.txt")); }

  // Declared before Helper and Wine because both paths are built from it.
  TTempDir Dir;
  const std::string Helper = Dir / "kelvo-keyhelper.exe";
  const std::string Wine = Dir / "wine";
};

TEST(WineKeyHelper, StartsOnceAndHandsKeyMessagesToTheGame) {
  TFakeWine W;
  TFakeClock Clock;
  {
    // The inner block ends the helper before the log is read; its destructor is what sends "quit".
    TWineKeyHelper H(W.Settings(), Clock);
    EXPECT_EQ(H.FindWindow("DAoCMWC"), 4660u);
    EXPECT_EQ(H.FindWindow("Other"), 0u);
    // Arrives as decimal numbers: WM_KEYDOWN is 256, 0x35 is 53 and 0x60000 is 393216, giving
    // "send 4660 256 53 393216".
    EXPECT_TRUE(H.SendMessage(4660, WM_KEYDOWN, 0x35, 0x60000));
    // The script takes keys for window 4660 only and answers any other with error 1400, whose
    // number must show up in Error().
    EXPECT_FALSE(H.SendMessage(99, WM_CHAR, '5', 0));
    EXPECT_EQ(H.Error(), "the game did not take the key (error 1400)");
  }
  // One "start" for four calls shows that the process is kept running between them. The -all is
  // the value of WINEDEBUG that the helper sets for Wine.
  EXPECT_THAT(W.Calls(),
              ElementsAre("start " + W.Helper + " /games/prefix -all", "find DAoCMWC", "find Other",
                          "send 4660 256 53 393216", "send 99 258 53 0", "quit"));
}

TEST(WineKeyHelper, WithoutAPrefixSettingWinesOwnDefaultIsUsed) {
  TFakeWine W;
  TFakeClock Clock;
  // The script inherits this process's environment, so a WINEPREFIX set by whoever runs the tests
  // would be logged in place of "none".
  ASSERT_EQ(unsetenv("WINEPREFIX"), 0);
  TWineKeyHelper H(W.Settings(""), Clock);
  EXPECT_EQ(H.FindWindow("DAoCMWC"), 4660u);
  EXPECT_THAT(W.Calls(), testing::Contains("start " + W.Helper + " none -all"));
}

TEST(WineKeyHelper, AHelperThatCannotStartIsGivenUpWithTheReason) {
  TFakeClock Clock;
  struct TCase {
    std::string Name;
    // Spoils one setting of an otherwise working setup, so the failure can come from nothing else.
    std::function<void(TWineKeyHelperSettings&, const TFakeWine&)> Change;
    std::string Error;
  };
  const std::vector<TCase> Cases = {
      {"not built", [](auto& S, auto&) { S.HelperProgram.clear(); },
       "the Wine key helper was not built (it needs mingw-w64)"},
      {"helper missing", [](auto& S, auto&) { S.HelperProgram += ".gone"; },
       "the Wine key helper "},
      {"no wine", [](auto& S, auto&) { S.WineCommand = "kelvo-no-such-wine"; },
       "cannot start kelvo-no-such-wine: No such file or directory"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFakeWine W;
    TWineKeyHelperSettings S = W.Settings();
    C.Change(S, W);
    TWineKeyHelper H(S, Clock);
    // nullopt means that the helper gave no answer, unlike 0, which is its answer that no such
    // window exists.
    EXPECT_EQ(H.FindWindow("DAoCMWC"), std::nullopt);
    // Compares the beginning only, because the message for the missing helper goes on with text
    // that the table does not spell out.
    EXPECT_THAT(H.Error(), StartsWith(C.Error));
    EXPECT_TRUE(H.Unusable());
    // Once the helper is given up, later calls must fail as well.
    EXPECT_FALSE(H.SendMessage(1, WM_CHAR, '1', 0));
  }
}

TEST(WineKeyHelper, SilenceOrAWrongGreetingEndsTheHelperInTime) {
  TFakeClock Clock;
  // The first script stays silent, the second greets with something other than "ready" and ends.
  // The exec makes sleep take the shell's place, so ending the started process leaves no sleep
  // behind as its child.
  for (const std::string& Body : {std::string("exec sleep 30\n"), std::string("echo hello\n")}) {
    SCOPED_TRACE(Body);
    TFakeWine W(Body);
    TWineKeyHelperSettings S = W.Settings();
    // The silent script uses up this whole limit, so the usual ten seconds would be spent waiting
    // here.
    S.StartTimeoutMs = 300;
    TWineKeyHelper H(S, Clock);
    EXPECT_EQ(H.FindWindow("DAoCMWC"), std::nullopt);
    EXPECT_THAT(H.Error(), HasSubstr("the Wine key helper did not start"));
    EXPECT_TRUE(H.Unusable());
  }
}

TEST(WineKeyHelper, AHelperThatEndsIsStartedAgainAtTheNextKey) {
  TFakeWine W;
  TFakeClock Clock;
  TWineKeyHelper H(W.Settings(), Clock);
  EXPECT_EQ(H.FindWindow("DAoCMWC"), 4660u);
  // Ends without answering: this call fails, the next starts it anew.
  EXPECT_EQ(H.FindWindow("die"), std::nullopt);
  EXPECT_THAT(H.Error(), HasSubstr("the helper ended"));
  // A helper that has started properly and then ends may be tried again, unlike one that could not
  // start at all.
  EXPECT_FALSE(H.Unusable());
  EXPECT_EQ(H.FindWindow("DAoCMWC"), 4660u);
  const std::vector<std::string> Calls = W.Calls();
  // Two starts: one for the first call and one for the call after "die". The failed call itself
  // must not start the helper again.
  EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(),
                          [](const std::string& L) { return L.starts_with("start "); }),
            2);
}

// ---- The window system and the keyboard on top ----

struct TWineFixture {
  TFakeWine W;
  TFakeClock Clock;
  // Shared by the fake window system and the fake keyboard, so its size counts whatever reached
  // X11 by either way.
  std::vector<TKeyRecord> Keys;
  TFakeWindowSystem X11{Keys};
  TFakeKeyboard X11Keyboard{Keys};
  std::unique_ptr<TWineKeyHelper> Helper;
  std::unique_ptr<TWineWindowSystem> Windows;
  std::unique_ptr<TWineKeyboard> Keyboard;
  std::vector<std::string> Warnings;

  explicit TWineFixture(const std::function<void(TWineKeyHelperSettings&)>& Change = {}) {
    TWineKeyHelperSettings S = W.Settings();
    if (Change)
      Change(S);
    // Differs from the helper's 4660, so a handle shows which side found the window.
    X11.GameWindow = 77;
    Helper = std::make_unique<TWineKeyHelper>(S, Clock);
    Windows = std::make_unique<TWineWindowSystem>(X11, *Helper);
    Keyboard = std::make_unique<TWineKeyboard>(X11Keyboard, *Windows);
    // Both objects report into one list, so a warning given by each of them would show up twice.
    // The callback keeps this, so the fixture must stay where it was built.
    Windows->OnWarning =
        Keyboard->OnWarning = [this](const std::string& T) { Warnings.push_back(T); };
  }
};

TEST(WineWindowSystem, TheGameInTheBackgroundIsReachedThroughTheHelper) {
  TWineFixture F;
  const TWindowHandle Game = F.Windows->FindWindowByClass("DAoCMWC");
  // The HelperWindow bit marks a handle as the helper's and is how SendKeyMessage tells it from an
  // X window id. It is taken off again before sending: the log says 4660.
  EXPECT_EQ(Game, TWineWindowSystem::HelperWindow | 4660);
  F.Windows->SendKeyMessage(Game, WM_KEYDOWN, 0x35, 0x60000);
  F.Windows->SendKeyMessage(Game, WM_CHAR, '5', 0x60000);
  // The top bit must survive as an unsigned number: 0x80060000 is logged as 2147876864, not as a
  // negative value.
  F.Windows->SendKeyMessage(Game, WM_KEYUP, 0x35, 0x80060000u);
  // An X window id still goes to X11.
  F.Windows->SendKeyMessage(77, WM_KEYDOWN, 0x36, 0);
  EXPECT_EQ(F.Keys.size(), 1u);
  EXPECT_EQ(F.Windows->FindWindowByClass("Nothing"), 0u);
  F.Helper.reset(); // ends the helper, so its log is complete
  EXPECT_THAT(F.W.Calls(), ElementsAre(StartsWith("start "), "find DAoCMWC",
                                       "send 4660 256 53 393216", "send 4660 258 53 393216",
                                       "send 4660 257 53 2147876864", "find Nothing", "quit"));
  EXPECT_THAT(F.Warnings, IsEmpty());
}

TEST(WineWindowSystem, WithoutTheHelperX11StaysAndTheFirstFailureIsLoggedOnce) {
  TWineFixture F([](auto& S) { S.WineCommand = "kelvo-no-such-wine"; });
  // The plain X11 handle, without the HelperWindow bit, so the key sent next goes to X11 as well.
  EXPECT_EQ(F.Windows->FindWindowByClass("DAoCMWC"), 77u);
  F.Windows->SendKeyMessage(77, WM_KEYDOWN, 0x35, 0);
  // Looks a second time so that a repeated warning would be noticed.
  EXPECT_EQ(F.Windows->FindWindowByClass("DAoCMWC"), 77u);
  EXPECT_EQ(F.Keys.size(), 1u);
  EXPECT_THAT(F.Warnings,
              ElementsAre("Keys for the game in the background go through X11, which Wine "
                          "ignores while another window is active: cannot start "
                          "kelvo-no-such-wine: No such file or directory"));
}

// With the helper finding the game, typed keys go through it (never X11)
// while the game's process is in front, and the titles of the windows in
// front are the helper's too.
TEST(WineWindowSystem, TypedKeysGoThroughTheHelperOnlyWhileTheGameIsInFront) {
  TWineFixture F;
  WriteFile(F.W.Dir / "front", "");
  std::string Why;
  // Logs "find DAoCMWC" and then "front". This call also settles that the keys after it go through
  // the helper.
  ASSERT_TRUE(F.Windows->ReadyToType(Why)) << Why;
  // Logged as "input 65 30 0": key code, scan code and flags in decimal. The release below has
  // KEYEVENTF_KEYUP, which is 2, as its flags.
  F.Keyboard->KeybdEvent('A', 0x1E, 0);
  F.Keyboard->KeybdEvent('A', 0x1E, KEYEVENTF_KEYUP);
  const TWindowHandle Front = F.Windows->ForegroundWindow();
  EXPECT_EQ(Front, TWineWindowSystem::HelperWindow | 4660);
  EXPECT_EQ(F.Windows->WindowTitle(Front), "Dark Age of Camelot");
  // The player turns to another window in the middle of the keys: the rest
  // of the presses are dropped, said once; the release is still tried.
  F.Keyboard->KeybdEvent(VK_SHIFT, 0x2A, 0);
  std::filesystem::remove(F.W.Dir / "front");
  // This press still reaches the helper, whose "notfront" answer stops the typing. The press of C
  // after it is therefore missing from the log.
  F.Keyboard->KeybdEvent('B', 0x30, 0);
  F.Keyboard->KeybdEvent('C', 0x2E, 0);
  // Without this release, Shift could stay held down after the typing was cut short.
  F.Keyboard->KeybdEvent(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP);
  EXPECT_THAT(F.Warnings, ElementsAre("Typing stopped: the game is not in front"));
  // Keys that begin while another window is in front are not sent at all.
  EXPECT_FALSE(F.Windows->ReadyToType(Why));
  EXPECT_EQ(Why, "the game is not in front");
  // The script now reports window 9 in front and has no title for it, so the answer is empty.
  EXPECT_EQ(F.Windows->WindowTitle(F.Windows->ForegroundWindow()), "");
  EXPECT_THAT(F.Keys, IsEmpty()); // nothing through X11
  F.Helper.reset();
  EXPECT_THAT(F.W.Calls(),
              ElementsAre(StartsWith("start "), "find DAoCMWC", "front", "input 65 30 0",
                          "input 65 30 2", "find DAoCMWC", "foreground", "title 4660",
                          "input 16 42 0", "input 66 48 0", "input 16 42 2", "find DAoCMWC",
                          "front", "find DAoCMWC", "foreground", "title 9", "quit"));
}

// Without the game's window in Wine, or without the helper, typing is X11's
// (XTest into the focused window) as long as an X display exists.
TEST(WineWindowSystem, WithoutTheGameInWineTypingStaysWithX11WhileThereIsADisplay) {
  {
    TWineFixture F;
    WriteFile(F.W.Dir / "nogame", "");
    std::string Why;
    // The helper runs but finds no window, so readiness rests on the X11 display alone. The key
    // that follows is recorded by the X11 fake.
    ASSERT_TRUE(F.Windows->ReadyToType(Why));
    F.Keyboard->KeybdEvent('A', 0x1E, 0);
    EXPECT_EQ(F.Keys.size(), 1u);
    // Takes away the second way of typing, too. The reason must then name both the display and the
    // game window that was not found.
    F.X11.IsAvailable = false;
    EXPECT_FALSE(F.Windows->ReadyToType(Why));
    EXPECT_EQ(Why, "there is no X11 display, and the Wine key helper finds no game window");
    EXPECT_TRUE(F.Windows->Available()); // the helper may find the game later
  }
  {
    // Here the helper can never work, while above it merely found no window. That is why
    // Available() turns false in this block and stays true in the other.
    TWineFixture F([](auto& S) { S.HelperProgram.clear(); });
    F.X11.IsAvailable = F.X11Keyboard.IsAvailable = false;
    std::string Why;
    EXPECT_FALSE(F.Windows->ReadyToType(Why));
    EXPECT_EQ(Why, "there is no X11 display, and the Wine key helper cannot be used: the Wine "
                   "key helper was not built (it needs mingw-w64)");
    EXPECT_FALSE(F.Windows->Available());
    EXPECT_FALSE(F.Keyboard->Available());
  }
}

TEST(WineKeyboard, PrintAndNumLockGoToTheGameAloneOrNowhere) {
  {
    TWineFixture F;
    // Needs no ReadyToType and no game in front: it is sent to the window as messages, found with
    // one "find" at the press and not again at the release.
    F.Keyboard->KeybdEvent(VK_PRINT, 0, 0);
    F.Keyboard->KeybdEvent(VK_PRINT, 0, KEYEVENTF_KEYUP);
    // Asks for the opposite of the current state, so there is something to switch. It is sent as a
    // press and a release of key 144.
    F.Keyboard->SetNumLock(!F.Keyboard->NumLockOn());
    // ReadyToType was not called in this block, so an ordinary key takes the X11 way, and the log
    // has no "input" line for it.
    F.Keyboard->KeybdEvent('A', 0x1E, 0);
    EXPECT_EQ(F.Keys.size(), 1u); // only "A" reached the desktop
    // Num Lock is switched in the game alone; the desktop's own state must not change.
    EXPECT_FALSE(F.X11Keyboard.NumLockOn());
    F.Helper.reset();
    // Windows keeps the scan code in bits 16 to 23 of a key message's lParam, hence the shift: a
    // scan code of 0x1E would give 1966080. The releases below also set the two top bits,
    // 0xC0000000, which say that the key was down and is now going up.
    const std::string Print = std::to_string(UsScanCode(VK_PRINT) << 16);
    const std::string NumLock = std::to_string(UsScanCode(VK_NUMLOCK) << 16);
    EXPECT_THAT(
        F.W.Calls(),
        ElementsAre(
            StartsWith("start "), "find DAoCMWC", "send 4660 256 42 " + Print,
            "send 4660 257 42 " + std::to_string(0xC0000000u | (UsScanCode(VK_PRINT) << 16)),
            "find DAoCMWC", "send 4660 256 144 " + NumLock,
            "send 4660 257 144 " + std::to_string(0xC0000000u | (UsScanCode(VK_NUMLOCK) << 16)),
            "quit"));
    EXPECT_THAT(F.Warnings, IsEmpty());
  }
  {
    TWineFixture F([](auto& S) { S.HelperProgram.clear(); });
    F.Keyboard->KeybdEvent(VK_PRINT, 0, 0);
    F.Keyboard->KeybdEvent(VK_PRINT, 0, KEYEVENTF_KEYUP);
    // Asks for a change with no helper to carry it out. The X11 keyboard must stay as it was
    // instead of being switched in its place.
    F.Keyboard->SetNumLock(true);
    EXPECT_THAT(F.Keys, IsEmpty());
    EXPECT_FALSE(F.X11Keyboard.NumLockOn());
    // One warning for the press, the release and the Num Lock request together, with the helper's
    // own reason after the colon.
    EXPECT_THAT(F.Warnings, ElementsAre("[prtsc] is sent to the game only, through the Wine key "
                                        "helper, and was not sent: the Wine key helper was not "
                                        "built (it needs mingw-w64)"));
  }
}

} // namespace
} // namespace kelvo
