// Finding the running game in a folder laid out like /proc, the Wine loader
// beside what runs it, and whether a Wine build may run in a prefix.
#include "platform/linux/WineGameProcess.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using test::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Ends each string with a zero byte, the last one too, as Linux writes cmdline and environ under
// /proc. {"sh", "-c"} becomes the six bytes s h 0 - c 0, and an empty list gives an empty string.
std::string Nul(const std::vector<std::string>& Parts) {
  std::string Out;
  for (const std::string& P : Parts)
    Out += P + '\0';
  return Out;
}

// Replaces the permission bits instead of adding to them, so the file ends up with mode 0700.
// Callers make no folder first and count on WriteFile to create the missing parents.
void MakeExecutable(const std::string& Path) {
  WriteFile(Path, "#!/bin/sh\n");
  fs::permissions(Path, fs::perms::owner_all);
}

// Sets the access and the modification time to the same whole second. A failing ASSERT in here
// marks the test failed but returns from this helper alone, so the calling test runs on.
void SetMTime(const std::string& Path, time_t Seconds) {
  const timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
}

// A /proc-like folder and the files its links point at.
struct TFakeProc {
  // Must stay the first member: Proc and LogFolder are built from it, and members are initialised
  // in the order they are declared.
  TTempDir Dir;
  const std::string Proc = Dir / "proc";
  const std::string LogFolder = Dir / "games/DAoC";
  TFakeProc() {
    fs::create_directories(Proc);
    fs::create_directories(LogFolder);
  }
  // Exe and Cwd are link targets, FlatpakInfo the sandbox's root/.flatpak-info;
  // empty: no such entry (as for a process that cannot be read).
  void Add(int Pid, const std::vector<std::string>& CmdLine, const std::string& Exe,
           const std::string& Cwd, const std::vector<std::string>& Env,
           const std::string& FlatpakInfo = "") const {
    // The links made below may dangle, since create_symlink does not look at its target. That lets
    // a case name a path such as /app/bin/wine64-preloader that need not exist on the machine
    // running the tests.
    const std::string D = Proc + "/" + std::to_string(Pid);
    WriteFile(D + "/cmdline", Nul(CmdLine));
    if (!Env.empty())
      WriteFile(D + "/environ", Nul(Env));
    if (!Exe.empty())
      fs::create_symlink(Exe, D + "/exe");
    if (!Cwd.empty())
      fs::create_symlink(Cwd, D + "/cwd");
    if (!FlatpakInfo.empty())
      WriteFile(D + "/root/.flatpak-info", FlatpakInfo);
  }
};

// Each case fills a new /proc-like folder through Make, and FindWineGame must then return the
// process with the given Pid, or nothing when Pid is 0.
TEST(FindWineGame, TheGameIsFoundAndOnlyItsWineVariablesAreTaken) {
  struct TCase {
    std::string Name;
    std::function<void(TFakeProc&)> Make;
    int Pid; // 0: none found
    // Loader is relative to the case's temporary folder, since that path is known only once the
    // case runs. Empty means that no loader path is expected.
    std::string Loader, Prefix;
    TEnvironment Env;
    bool Flatpak = false;
    std::string App;
  };
  // Takes the folder as a parameter because the table is built before any TFakeProc exists.
  const auto Bin = [](TFakeProc& P) { return P.Dir / "wine-8/bin"; };
  const std::vector<TCase> Cases = {
      {"command line with a Windows path, the secret left out",
       [&](TFakeProc& P) {
         // Both loaders exist, so the preloader's name has to decide: wine64-preloader leads to
         // wine64 and not to wine.
         MakeExecutable(Bin(P) + "/wine64");
         MakeExecutable(Bin(P) + "/wine");
         // The working folder is / and not the log's, so the command line alone must identify the
         // game, with its backslashes and capital letters. Of the environment, HOME and API_TOKEN
         // must not come back, and WINEPREFIX is expected in Prefix instead of WineEnvironment.
         P.Add(4321, {"C:\\Games\\Mythic\\CAMELOT.EXE", "-nosplash"}, Bin(P) + "/wine64-preloader",
               "/",
               {"HOME=/home/p", "WINEPREFIX=/home/p/Games/daoc", "API_TOKEN=s3cret",
                "WINEDLLPATH=/w/lib", "LD_LIBRARY_PATH=/w/lib64", "WINESERVER=/w/ws",
                "WINELOADER=/w/wine64"});
       },
       4321,
       "wine-8/bin/wine64",
       "/home/p/Games/daoc",
       {{"WINEDLLPATH", "/w/lib"},
        {"LD_LIBRARY_PATH", "/w/lib64"},
        {"WINESERVER", "/w/ws"},
        {"WINELOADER", "/w/wine64"}},
       false,
       ""},
      {"working folder the log's, reached through a link; a shell there is no game",
       [&](TFakeProc& P) {
         MakeExecutable(Bin(P) + "/wine");
         fs::create_directory_symlink(P.LogFolder, P.Dir / "daoc-link");
         // Shares the log's folder with the game but is run by bash, so a matching folder without
         // a Wine loader must not be enough.
         P.Add(200, {"bash"}, "/usr/bin/bash", P.LogFolder, {"WINEPREFIX=/no"});
         // The program name is not the game's, which leaves the working folder as the only clue.
         // Its link text, daoc-link/., differs from LogFolder, so the two match only when compared
         // as resolved folders.
         P.Add(300, {"C:\\windows\\system32\\start.exe"}, Bin(P) + "/wine-preloader",
               P.Dir / "daoc-link/.", {"WINEPREFIX=/pfx"});
       },
       300,
       "wine-8/bin/wine",
       "/pfx",
       {},
       false,
       ""},
      {"our own key helper in the log's folder is not the game",
       [&](TFakeProc& P) {
         MakeExecutable(Bin(P) + "/wine64");
         // Runs under Wine in the log's folder, just as the accepted start.exe of the case before
         // does, so it has to be ruled out by its own name.
         P.Add(300, {"/usr/lib/kelvo/kelvo-keyhelper.exe"}, Bin(P) + "/wine64", P.LogFolder,
               {"WINEPREFIX=/pfx"});
         // Names camelot.exe in an argument, but the running program is /bin/sh, so it must not
         // count either.
         P.Add(310, {"sh", "-c", "wine camelot.exe"}, "/bin/sh", "/", {"WINEPREFIX=/pfx"});
       },
       0,
       "",
       "",
       {},
       false,
       ""},
      {"two games: the one in the log's folder; unreadable ones passed over",
       [&](TFakeProc& P) {
         MakeExecutable(Bin(P) + "/wine64");
         // Another user's game: neither its exe nor its environment can be read.
         P.Add(90, {"C:\\daoc\\camelot.exe"}, "", "", {});
         // A readable game by its name, with a lower pid than the expected one. It must still lose
         // to 99, whose working folder is the log's.
         P.Add(95, {"/elsewhere/camelot.exe"}, Bin(P) + "/wine64", "/elsewhere",
               {"WINEPREFIX=/other"});
         P.Add(99, {"camelot.exe"}, Bin(P) + "/wine64", P.LogFolder, {"WINEPREFIX=/mine"});
         // A Wine build replaced on disk since it started.
         P.Add(120, {"camelot.exe"}, Bin(P) + "/wine64 (deleted)", P.LogFolder,
               {"WINEPREFIX=/mine"});
       },
       99,
       "wine-8/bin/wine64",
       "/mine",
       {},
       false,
       ""},
      {"a Flatpak game, named in its environment",
       [&](TFakeProc& P) {
         // The exe path is one inside the sandbox and means nothing outside it, hence the empty
         // Loader expected here.
         P.Add(77, {"Z:\\home\\p\\daoc\\camelot.exe"}, "/app/bin/wine64-preloader", "/",
               {"FLATPAK_ID=com.usebottles.bottles", "WINEPREFIX=/b/pfx"});
       },
       77,
       "",
       "/b/pfx",
       {},
       true,
       "com.usebottles.bottles"},
      {"a Flatpak game, told by its sandbox's info file",
       [&](TFakeProc& P) {
         // Two lines begin with name=. The one under [Instance] is there to be passed over; the
         // app id is the one under [Application].
         P.Add(78, {"camelot.exe"}, "/files/bin/wine", "/", {"WINEPREFIX=/b/pfx"},
               "[Instance]\nname=x\n[Application]\nname=net.lutris.Lutris\nruntime=r\n");
       },
       78,
       "",
       "/b/pfx",
       {},
       true,
       "net.lutris.Lutris"},
      {"no game", [](TFakeProc&) {}, 0, "", "", {}, false, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFakeProc P;
    C.Make(P);
    const std::optional<TWineGameProcess> G = FindWineGame(P.Proc, P.LogFolder);
    if (C.Pid == 0) {
      // The streamed G->Pid is evaluated only when the check fails, that is when G holds a value,
      // so an empty result is not dereferenced.
      EXPECT_FALSE(G.has_value()) << G->Pid;
      continue;
    }
    // ASSERT and not EXPECT, because the checks below dereference G. It ends the whole test, so
    // later cases do not run.
    ASSERT_TRUE(G.has_value());
    EXPECT_EQ(G->Pid, C.Pid);
    EXPECT_EQ(G->Loader, C.Loader.empty() ? "" : P.Dir / C.Loader);
    EXPECT_EQ(G->Prefix, C.Prefix);
    EXPECT_EQ(G->WineEnvironment, C.Env);
    EXPECT_EQ(G->Flatpak, C.Flatpak);
    EXPECT_EQ(G->FlatpakApp, C.App);
  }
  // A missing process folder must give an empty result, not an exception.
  EXPECT_FALSE(FindWineGame("/kelvo-no-such-proc", "").has_value());
}

TEST(WineLoaderFor, TheLoaderBesideThePreloaderMatchingItsName) {
  TTempDir D;
  MakeExecutable(D / "both/wine64");
  MakeExecutable(D / "both/wine");
  MakeExecutable(D / "only32/wine");
  // Written without the execute bit: a loader that exists but cannot be run must be refused,
  // whether named directly or through its preloader.
  WriteFile(D / "notexec/wine64", "");
  // Both paths are relative to D, and an empty Loader means none. For only32/wine64-preloader
  // there is no wine64 beside it, so plain wine is the answer.
  struct TCase {
    std::string Exe, Loader;
  } const Cases[] = {
      {"both/wine64-preloader", "both/wine64"},
      {"both/wine-preloader", "both/wine"},
      {"only32/wine64-preloader", "only32/wine"},
      {"both/wine64", "both/wine64"},
      {"notexec/wine64-preloader", ""},
      {"notexec/wine64", ""},
      {"both/wine64 (deleted)", ""},
      {"both/winecfg", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Exe);
    EXPECT_EQ(WineLoaderFor(D / C.Exe), C.Loader.empty() ? "" : D / C.Loader);
  }
}

TEST(WineInfFor, TheWineInfOfEachLayout) {
  TTempDir D;
  // A build's own tree, Debian's layout with its alternatives link, a build
  // folder.
  MakeExecutable(D / "opt/wine-staging/bin/wine");
  WriteFile(D / "opt/wine-staging/share/wine/wine.inf", "");
  MakeExecutable(D / "usr/bin/wine-stable");
  fs::create_directories(D / "etc/alternatives");
  // Makes the chain usr/bin/wine, etc/alternatives/wine, usr/bin/wine-stable. The matching
  // wine.inf belongs to usr, where both ends lie; there is none near the middle link under etc.
  fs::create_symlink(D / "usr/bin/wine-stable", D / "etc/alternatives/wine");
  fs::create_symlink(D / "etc/alternatives/wine", D / "usr/bin/wine");
  MakeExecutable(D / "usr/lib/wine/wine64");
  WriteFile(D / "usr/share/wine/wine.inf", "");
  MakeExecutable(D / "src/wine/loader/wine");
  WriteFile(D / "src/wine/loader/wine.inf", "");
  MakeExecutable(D / "bare/bin/wine");
  struct TCase {
    // Path is a search list split by colons, used when Command is a bare name. A folder that does
    // not exist, such as nowhere, is passed over. With nowhere alone the answer must be empty,
    // even on a machine that has Wine installed.
    std::string Command, Path, Inf;
  } const Cases[] = {
      {D / "opt/wine-staging/bin/wine", "", "opt/wine-staging/share/wine/wine.inf"},
      {"wine", D / "nowhere" + ":" + D / "usr/bin", "usr/share/wine/wine.inf"},
      {D / "usr/lib/wine/wine64", "", "usr/share/wine/wine.inf"},
      {D / "src/wine/loader/wine", "", "src/wine/loader/wine.inf"},
      {D / "bare/bin/wine", "", ""},
      {"wine", D / "nowhere", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Command + " in " + C.Path);
    EXPECT_EQ(WineInfFor(C.Command, C.Path), C.Inf.empty() ? "" : D / C.Inf);
  }
}

// An empty answer allows the prefix and any text refuses it, giving the reason. The prefix's
// timestamp is compared with the modification time of wine.inf.
TEST(PrefixOfAnotherWine, TheTimestampAgainstTheWineInf) {
  TTempDir D;
  WriteFile(D / "share/wine/wine.inf", "");
  SetMTime(D / "share/wine/wine.inf", 1676758571);
  struct TCase {
    std::string Name;
    // An absent file and an unreadable time differ: without a file the prefix is accepted, while
    // text such as "yesterday" is refused.
    std::optional<std::string> Stamp; // nothing: no timestamp file
    bool Refused;
  } const Cases[] = {
      {"the same build", "1676758571\n", false}, {"another build", "1700000000\n", true},
      {"a fresh prefix", std::nullopt, false},   {"updates disabled", "disable\n", false},
      {"not a time", "yesterday\n", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTempDir Prefix;
    if (C.Stamp)
      WriteFile(Prefix / ".update-timestamp", *C.Stamp);
    const std::string Why = PrefixOfAnotherWine(Prefix.Path(), D / "share/wine/wine.inf");
    if (!C.Refused) {
      EXPECT_THAT(Why, IsEmpty());
      continue;
    }
    EXPECT_THAT(Why, HasSubstr("the Wine prefix " + Prefix.Path().string() +
                               " was set up by another Wine build"));
    EXPECT_THAT(Why, HasSubstr(D / "share/wine/wine.inf" + " is 1676758571"));
  }
  // Nothing to compare with: allowed.
  WriteFile(D / "p/.update-timestamp", "5\n");
  EXPECT_THAT(PrefixOfAnotherWine(D / "p", ""), IsEmpty());
}

} // namespace
} // namespace kelvo
