// Which Wine the key helper starts with: the game's own, the player's
// [Wine] Command, or none on a prefix another Wine build set up.
#include "common/IniFile.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyboard.h"
#include "platform/linux/GameConnection.h"
#include "platform/linux/GameWine.h"
#include "platform/linux/WineGame.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(ReadWineSettings, ACommandCountsAsSetOnlyWhenTheFileGivesOne) {
  TTempDir D;
  struct TCase {
    std::string Ini;
    std::string Command;
    bool Set;
  } const Cases[] = {
      {"", "wine", false},
      {"[Wine]\nCommand=wine\n", "wine", true},
      {"[Wine]\nCommand=/opt/wine/bin/wine64\n", "/opt/wine/bin/wine64", true},
      {"[Wine]\nCommand=\n", "wine", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Ini);
    WriteFile(D / "k.ini", C.Ini);
    // An absent and an empty Command both yield "wine", the same text as an explicit "wine", so
    // CommandSet is the one way to tell a player's choice from the default.
    const TWineSettings S = ReadWineSettings(TIniFile(D / "k.ini"), nullptr);
    EXPECT_EQ(S.Command, C.Command);
    EXPECT_EQ(S.CommandSet, C.Set);
  }
}

// A home with Debian's Wine on the PATH (its wine.inf of time 1000), a
// Proton build, the player's own build, the helper, and a /proc-like folder
// the game can be put in. Every "wine" here is a script that logs how it was
// started to calls.txt and answers as the helper does.
struct TWineHome {
  // Must stay the first member: the paths below are built from it, and members are initialized in
  // the order of their declaration.
  TTempDir Dir;
  const std::string Proc = Dir / "proc";
  const std::string ChatLog = Dir / "daoc/chat.log";
  const std::string Helper = Dir / "kelvo-keyhelper.exe";
  const std::string Prefix = Dir / "pfx";
  const std::string Debian = Dir / "usr/bin/wine";
  const std::string Proton = Dir / "proton/files/bin/wine64";
  const std::string Own = Dir / "mine/bin/wine";

  TWineHome() {
    fs::create_directories(Proc);
    fs::create_directories(Prefix);
    WriteFile(ChatLog, "");
    WriteFile(Helper, "not really a program");
    for (const std::string& Wine : {Debian, Proton, Own})
      MakeWine(Wine);
    WriteFile(Dir / "usr/share/wine/wine.inf", "");
    // Fixes both the access and modification time of wine.inf at 1000 seconds. Wine writes the
    // time of its wine.inf into a prefix's .update-timestamp, so a stamp of 2000 marks a prefix
    // that this Wine did not set up.
    const timespec Times[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, (Dir / "usr/share/wine/wine.inf").c_str(), Times, 0);
  }
  void MakeWine(const std::string& Path) const {
    // Logs one line per start: script path, first argument, then three variables, each shown as
    // "none" when unset or empty. It then speaks the helper's protocol with Windows line ends:
    // "ready" at once, window number 4660 for a find, and an exit on "quit" or when its input
    // closes.
    WriteFile(Path, "#!/bin/sh\n"
                    "echo \"start $0 $1 ${WINEPREFIX:-none} ${WINEDLLPATH:-none} "
                    "${STEAM_TOKEN:-none}\" >> '" +
                        Dir / "calls.txt" +
                        "'\n"
                        "printf 'ready\\r\\n'\n"
                        "while IFS= read -r line; do\n"
                        "  case \"$line\" in\n"
                        "    find*) printf 'hwnd 4660\\r\\n' ;;\n"
                        "    quit) exit 0 ;;\n"
                        "  esac\n"
                        "done\n");
    // Gives the owner the execute permission, without which the script could not be started.
    fs::permissions(Path, fs::perms::owner_all);
  }
  // The game, run by the Proton build, or inside a Flatpak sandbox.
  void StartGame(bool Flatpak = false) const {
    const std::string P = Proc + "/4242";
    // Entries in a process's environ end in a NUL. It is added as a char because a NUL inside a
    // string literal would end the text there. STEAM_TOKEN stands for a private variable that must
    // not reach the helper or the log.
    std::string Env = "WINEPREFIX=" + Dir / "proton-pfx" + '\0' + "WINEDLLPATH=/proton/lib" + '\0' +
                      "STEAM_TOKEN=s3cret" + '\0';
    if (Flatpak)
      Env += std::string("FLATPAK_ID=com.usebottles.bottles") + '\0';
    WriteFile(P + "/cmdline", std::string("C:\\DAoC\\camelot.exe") + '\0');
    WriteFile(P + "/environ", Env);
    // Comes after the WriteFile calls, since the link needs the 4242 folder to exist. The link
    // names the preloader, which is never created here; the tests expect the wine64 beside it to
    // be chosen.
    fs::create_symlink(Dir / "proton/files/bin/wine64-preloader", P + "/exe");
  }
  void StopGame() const { fs::remove_all(Proc + "/4242"); }
  // Without this call the prefix has no stamp and counts as fresh.
  void StampPrefix(const std::string& Stamp) const {
    WriteFile(Prefix + "/.update-timestamp", Stamp);
  }
  TGameWine MakeGameWine(bool CommandSet = false) const {
    TWineSettings S;
    S.Prefix = Prefix;
    if (CommandSet) {
      S.Command = Own;
      S.CommandSet = true;
    }
    // The home, the program search folder and the process folder all lie inside Dir, so neither a
    // Wine installed on the machine nor a running game can affect the result. With no command set,
    // the tests expect the wine in usr/bin.
    return TGameWine(S, Dir / "home", Dir / "usr/bin", Proc);
  }
  // Nothing creates calls.txt until a script runs, and the tests rely on the missing file reading
  // as empty text.
  std::string Calls() const { return ReadFile(Dir / "calls.txt"); }
};

// Each case prepares a home, looks for the window three times through a real helper process, then
// compares the log of starts and the warnings. A null Start marks a case where the helper must be
// refused.
TEST(GameWine, TheHelperStartsWithTheGamesWineOrTheSetCommandOrNotAtAll) {
  struct TCase {
    std::string Name;
    std::function<void(const TWineHome&)> Make;
    bool CommandSet;
    std::function<std::string(const TWineHome&)> Start; // calls.txt; empty: not started
    std::string Warning;                                // the one debug-log line
  };
  const std::vector<TCase> Cases = {
      {"the game runs: its Wine, even on a prefix stamped by another build",
       [](const TWineHome& H) {
         H.StartGame();
         H.StampPrefix("2000\n");
       },
       false,
       [](const TWineHome& H) {
         // The prefix and WINEDLLPATH come from the game's environment. The last field is "none"
         // although the game has a STEAM_TOKEN, so the rest of that environment is not handed on.
         return "start " + H.Proton + " " + H.Helper + " " + H.Dir / "proton-pfx" +
                " /proton/lib none\n";
       },
       ""},
      {"[Wine] Command set: it wins over the game's", [](const TWineHome& H) { H.StartGame(); },
       true,
       [](const TWineHome& H) {
         // With the player's command, the configured prefix is used and the game's WINEDLLPATH is
         // left out, so one build's libraries are not mixed with another's program.
         return "start " + H.Own + " " + H.Helper + " " + H.Prefix + " none none\n";
       },
       ""},
      {"no game, a fresh prefix: the Wine on the PATH", [](const TWineHome&) {}, false,
       [](const TWineHome& H) {
         return "start " + H.Debian + " " + H.Helper + " " + H.Prefix + " none none\n";
       },
       ""},
      {"no game, a prefix another build set up",
       [](const TWineHome& H) { H.StampPrefix("2000\n"); }, false, nullptr,
       "was set up by another Wine build"},
      {"the game in a Flatpak sandbox", [](const TWineHome& H) { H.StartGame(true); }, false,
       nullptr, "a game in a Flatpak sandbox (com.usebottles.bottles) is not supported"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWineHome H;
    C.Make(H);
    TGameWine Wine = H.MakeGameWine(C.CommandSet);
    TFakeClock Clock;
    std::vector<TKeyRecord> Keys;
    TFakeWindowSystem X11(Keys);
    // The X11 window is the fallback: 77 comes back whenever the helper is refused.
    X11.GameWindow = 77;
    std::vector<std::string> Warnings;
    {
      // The callbacks below capture Wine, H and Warnings by reference, so the helper and the
      // window system live in this inner block and are destroyed first.
      TWineKeyHelperSettings S;
      S.HelperProgram = H.Helper;
      S.StartTimeoutMs = S.AnswerTimeoutMs = 10000;
      TWineKeyHelper Helper(S, Clock);
      // Runs before the helper is started. It either fills Settings with the chosen Wine or
      // returns false with the reason in Why, which ends up in the warning.
      Helper.BeforeStart = [&](TWineKeyHelperSettings& Settings, std::string& Why) {
        return ChooseHelperWine(Wine, H.ChatLog, Settings, Why);
      };
      TWineWindowSystem Windows(X11, Helper);
      Windows.OnWarning = [&](const std::string& W) { Warnings.push_back(W); };
      // Windows found by the helper carry the HelperWindow bit, which tells them from X11 handles;
      // 4660 is the number the script answers.
      const TWindowHandle Expected = C.Start ? TWineWindowSystem::HelperWindow | 4660 : 77;
      EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Expected);
      // A second lookup must reuse the running helper, or keep to the refusal without another
      // warning.
      EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Expected);
      Clock.Sleep(TWineKeyHelper::RetryMs); // a refusal is reconsidered, not logged again
      EXPECT_EQ(Windows.FindWindowByClass("DAoCMWC"), Expected);
    }
    // The expected text is a single line, so this also proves that three lookups started the
    // helper once.
    EXPECT_EQ(H.Calls(), C.Start ? C.Start(H) : "");
    if (C.Warning.empty()) {
      EXPECT_THAT(Warnings, IsEmpty());
    } else {
      ASSERT_EQ(Warnings.size(), 1u);
      EXPECT_THAT(Warnings[0], HasSubstr("the Wine key helper is not started: "));
      EXPECT_THAT(Warnings[0], HasSubstr(C.Warning));
      // The warning may quote the Flatpak id from the game's environment, but not its token.
      EXPECT_THAT(Warnings[0], Not(HasSubstr("s3cret")));
    }
  }
}

TEST(GameWine, TheGamesWineIsKeptAfterTheGameHasEnded) {
  TWineHome H;
  // With this stamp the Wine on the PATH would be refused, so a successful choice below can only
  // come from the game seen earlier.
  H.StampPrefix("2000\n");
  TGameWine Wine = H.MakeGameWine();
  std::string Why;
  H.StartGame();
  Wine.LookForGame(H.ChatLog);
  H.StopGame();
  // This look finds no game and must not clear what the first one found.
  Wine.LookForGame(H.ChatLog);
  const std::optional<TWineRun> Run = Wine.Choose(Why);
  ASSERT_TRUE(Run.has_value()) << Why;
  EXPECT_EQ(Run->Command, H.Proton);
  EXPECT_EQ(Run->Prefix, H.Dir / "proton-pfx");
  // The prefix is returned in its own field, and of the other variables just WINEDLLPATH is kept.
  EXPECT_THAT(Run->Environment,
              ElementsAre(std::pair<std::string, std::string>("WINEDLLPATH", "/proton/lib")));
  // Without it ever found, the stamped prefix is refused.
  EXPECT_FALSE(H.MakeGameWine().Choose(Why).has_value());
  // A new TGameWine on the same home remembers no game, so the reason tells the player how to get
  // past the refusal.
  EXPECT_THAT(Why, HasSubstr("start the game first"));
}

// The File page's check: what it finds, the path of each kind of key, and
// what to do; it sends no key on any path.
TEST(GameConnection, TellsEachKeysPathAndWhatToDo) {
  {
    // First case: the game runs and the helper can start. X11 is available but has no game window,
    // which must not count as something missing while the helper finds one.
    TWineHome H;
    H.StartGame();
    TGameWine Wine = H.MakeGameWine();
    TFakeClock Clock;
    TWineKeyHelperSettings S;
    S.HelperProgram = H.Helper;
    TWineKeyHelper Helper(S, Clock);
    Helper.BeforeStart = [&](TWineKeyHelperSettings& Settings, std::string& Why) {
      return ChooseHelperWine(Wine, H.ChatLog, Settings, Why);
    };
    std::vector<TKeyRecord> Keys;
    TFakeWindowSystem X11(Keys);
    // The check starts the helper itself through BeforeStart, so its first finding and the
    // helper's Wine must agree.
    const TGameConnectionReport R = CheckGameConnection(Wine, Helper, X11, H.ChatLog);
    EXPECT_THAT(R.Findings, ElementsAre("The game runs (process 4242) under " + H.Proton +
                                            ", prefix " + H.Dir / "proton-pfx" + ".",
                                        "Windows programs are run with " + H.Proton + ", prefix " +
                                            H.Dir / "proton-pfx" + ".",
                                        "The key helper runs and finds the game's window.",
                                        "The X11 display shows no game window."));
    EXPECT_THAT(R.Paths, ElementsAre(HasSubstr("Typed keys: through the key helper, while the "
                                               "game"),
                                     HasSubstr("digit: through the key helper"),
                                     HasSubstr("Print: through the key helper"),
                                     HasSubstr("Num Lock: through the key helper")));
    EXPECT_THAT(R.ToDo, IsEmpty());
    EXPECT_THAT(R.Text(), HasSubstr("Nothing is missing."));
    // Keys collects whatever the fake window system is told to send, so an empty list shows that
    // nothing was pressed.
    EXPECT_THAT(Keys, IsEmpty());
  }
  {
    TWineHome H;
    TGameWine Wine = H.MakeGameWine();
    TFakeClock Clock;
    // Default settings name no helper program, and this is reported as "not built" rather than as
    // a failed start.
    TWineKeyHelper Helper(TWineKeyHelperSettings{}, Clock); // not built
    std::vector<TKeyRecord> Keys;
    TFakeWindowSystem X11(Keys);
    // With neither a helper nor a display, every kind of key is left without a path.
    X11.IsAvailable = false;
    const TGameConnectionReport R = CheckGameConnection(Wine, Helper, X11, H.ChatLog);
    EXPECT_THAT(R.Findings,
                ElementsAre(HasSubstr("The game is not running"), HasSubstr("run with " + H.Debian),
                            "The key helper does not run: the Wine key helper was "
                            "not built (it needs mingw-w64).",
                            "There is no X11 display."));
    EXPECT_THAT(R.Paths, ElementsAre(HasSubstr("Typed keys: none"), HasSubstr("digit: none"),
                                     HasSubstr("Print: none"), HasSubstr("Num Lock: none")));
    // The order matters to the reader: the helper's build package is named before the advice to
    // start the game.
    EXPECT_THAT(R.ToDo, ElementsAre(HasSubstr("gcc-mingw-w64-x86-64"),
                                    "Start the game, then check again."));
    EXPECT_THAT(Keys, IsEmpty());
  }
}

} // namespace
} // namespace kelvo
