/*
 * Checks how chat logs are found in the prefixes of Wine, Steam, Lutris, Bottles and Heroic, which
 * prefix a log belongs to, and which command starts its game. The main test is driven by a table:
 * each tree is written to a scratch folder with placeholders expanded, searched once, and the
 * result turned back into relative paths for comparison. File times are set by hand, since the
 * order of the result depends on them. The smaller tests cover empty and locked folders, the
 * command line for each launcher, and ownership through symbolic links.
 */
#include "automation/GameLogs.h"

#include "automation/LauncherFiles.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A log as the search reports it, with paths relative to the test's folder.
struct TSeen {
  std::string Log, Launcher, Prefix, GameId;
  bool Flatpak = false;
  // Compares all five fields, which lets EXPECT_EQ compare whole vectors of these.
  bool operator==(const TSeen&) const = default;
};
// GoogleTest finds this function by its argument's type and uses it to show the fields when a
// comparison fails.
void PrintTo(const TSeen& S, std::ostream* Os) {
  *Os << "{" << S.Log << ", " << S.Launcher << ", " << S.Prefix << ", " << S.GameId << ", "
      << S.Flatpak << "}";
}

// A home folder laid out as one launcher leaves it. In file paths and data,
// "$T" is the test's folder; "~" the home folder inside it.
struct TTree {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files; // a chat.log's data is ignored
  std::vector<std::pair<std::string, std::string>> Links; // link -> target
  // The game's id and the name of its configuration file without ".yml": {7, "daoc-1700000000"} is
  // what gives the prefix in that file the id "7".
  std::vector<std::pair<int64_t, std::string>> LutrisGames;
  // The app id is a signed 32-bit number here, while Steam names the prefix folder by the unsigned
  // value: -793147307 + 4294967296 = 3501819989.
  std::vector<test::TShortcutEntry> Shortcuts;
  std::string EnvPrefix, SettingsPrefix;
  std::vector<TSeen> Expected; // newest first: the logs are written oldest first
};

// Used for paths and for file contents alike, so both can point into a folder whose name is known
// only at run time.
std::string Expand(std::string S, const std::string& Root) {
  // Root must not contain "$T" itself, or this loop would never end.
  for (size_t At; (At = S.find("$T")) != std::string::npos;)
    S.replace(At, 2, Root);
  // Only a tilde at the very start counts here, so "~/.wine" becomes Root/home/.wine.
  if (S.starts_with("~"))
    S = Root + "/home" + S.substr(1);
  // Handles a tilde right after a quote, as in the JSON value "~/hp". An unquoted one, as in the
  // Lutris line "prefix: ~/Games/daoc", is left as it is, so the search has to resolve it against
  // the home folder itself.
  for (size_t At; (At = S.find("\"~/")) != std::string::npos;)
    S.replace(At + 1, 1, Root + "/home");
  return S;
}

// A path outside Root is returned whole, so a log found in the wrong place stands out in the
// failure text.
std::string Relative(const std::string& Path, const std::string& Root) {
  return Path.starts_with(Root + "/") ? Path.substr(Root.size() + 1) : Path;
}

// Leaves out size and time, which the test checks directly on the found logs.
std::vector<TSeen> Seen(const std::vector<TFoundLog>& Logs, const std::string& Root) {
  std::vector<TSeen> Out;
  for (const TFoundLog& L : Logs)
    Out.push_back({Relative(L.Path, Root), LauncherName(L.Prefix.Launcher),
                   Relative(L.Prefix.Path, Root), L.Prefix.GameId, L.Prefix.Flatpak});
  return Out;
}

// App 228980 is listed under the first library, but its prefix lies in the second, so a search
// that relied on the "apps" lists would miss its log.
const char* const LibraryFolders = R"("libraryfolders"
{
	"0"
	{
		"path"		"$T/home/.local/share/Steam"
		"apps" { "228980" "1" }
	}
	"1"
	{
		"path"		"$T/SteamLibrary"
	}
})";

std::vector<TTree> Trees() {
  return {
      {"plain Wine prefixes, depth and links",
       {{"~/.wine/drive_c/Program Files/Mythic/Camelot/chat.log", ""},
        {"$T/env/drive_c/users/p/Chat.LOG", ""},
        {"$T/set/drive_c/1/2/3/4/5/6/chat.log", ""},
        {"$T/set/drive_c/1/2/3/4/5/6/7/chat.log", ""}, // seven levels: too deep
        {"$T/set/drive_c/a/chat.log.old", ""}},
       {{"~/.wine/drive_c/loop", "$T/home/.wine/drive_c"},
        {"$T/set/drive_c/env", "$T/env/drive_c"},
        // Found again through a link to the file: still once.
        {"~/.wine/drive_c/Mythic Link/chat.log", "$T/env/drive_c/users/p/Chat.LOG"}},
       {},
       {},
       "$T/env",
       "$T/set",
       {{"set/drive_c/1/2/3/4/5/6/chat.log", "wine", "set", ""},
        {"env/drive_c/users/p/Chat.LOG", "wine", "env", ""},
        {"home/.wine/drive_c/Program Files/Mythic/Camelot/chat.log", "wine", "home/.wine", ""}}},

      {"Steam: a shortcut, an app in a second library, Flatpak Steam",
       {{"~/.local/share/Steam/steamapps/libraryfolders.vdf", LibraryFolders},
        {"~/.local/share/Steam/steamapps/compatdata/3501819989/pfx/drive_c/DAoC/chat.log", ""},
        {"~/.local/share/Steam/steamapps/compatdata/2147483649/pfx/drive_c/chat.log", ""},
        {"~/.local/share/Steam/steamapps/compatdata/not-a-number/pfx/drive_c/chat.log", ""},
        {"$T/SteamLibrary/steamapps/appmanifest_228980.acf",
         "\"AppState\" { \"appid\" \"228980\" \"name\" \"Steamworks\" }"},
        {"$T/SteamLibrary/steamapps/compatdata/228980/pfx/drive_c/a/chat.log", ""},
        {"~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/300/pfx/"
         "drive_c/chat.log",
         ""},
        // Broken: lists a library that must not be searched.
        {"~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/libraryfolders.vdf",
         "\"libraryfolders\" { \"1\" { \"path\" \"$T/Hidden\" }"},
        {"$T/Hidden/steamapps/compatdata/5/pfx/drive_c/chat.log", ""}},
       {{"~/.steam/steam", "$T/home/.local/share/Steam"}},
       {},
       {{-793147307, "Dark Age of Camelot", "\"/g/camelot.exe\""}},
       "",
       // A prefix named in the settings that a launcher owns stays the launcher's.
       "~/.local/share/Steam/steamapps/compatdata/3501819989/pfx",
       {{"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/300/pfx/"
         "drive_c/chat.log",
         "steam",
         "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/300/pfx",
         "300", true},
        {"SteamLibrary/steamapps/compatdata/228980/pfx/drive_c/a/chat.log", "steam",
         "SteamLibrary/steamapps/compatdata/228980/pfx", "228980"},
        // A shortcut not in the list: its id still has the shortcut's bit.
        {"home/.local/share/Steam/steamapps/compatdata/2147483649/pfx/drive_c/chat.log", "steam",
         "home/.local/share/Steam/steamapps/compatdata/2147483649/pfx", "9223372041183297536"},
        {"home/.local/share/Steam/steamapps/compatdata/3501819989/pfx/drive_c/DAoC/chat.log",
         "steam", "home/.local/share/Steam/steamapps/compatdata/3501819989/pfx",
         "15040202329267634176"}}},

      {"Lutris games, ~/Games shared with Heroic",
       {{"~/.config/lutris/games/daoc-1700000000.yml",
         "game:\n  exe: ~/Games/daoc/drive_c/camelot.exe\n  prefix: ~/Games/daoc\nwine: {}\n"},
        {"~/.local/share/lutris/games/second-1700000001.yml",
         "game:\n  prefix: \"$T/elsewhere\"\n"},
        {"~/.local/share/lutris/games/broken.yml", "game: [\n\x01\x02 prefix: $T/broken\n"},
        {"$T/broken/drive_c/chat.log", ""},
        {"~/Games/daoc/drive_c/Mythic/chat.log", ""},
        {"$T/elsewhere/drive_c/chat.log", ""},
        {"~/Games/other/drive_c/chat.log", ""},
        {"~/Games/Heroic/Prefixes/default/DAoC/drive_c/chat.log", ""}},
       {},
       {{7, "daoc-1700000000"}, {8, "gone-1"}},
       {},
       "",
       "",
       {{"home/Games/Heroic/Prefixes/default/DAoC/drive_c/chat.log", "heroic",
         "home/Games/Heroic/Prefixes/default/DAoC", ""},
        {"home/Games/other/drive_c/chat.log", "lutris", "home/Games/other", ""},
        {"elsewhere/drive_c/chat.log", "lutris", "elsewhere", ""},
        {"home/Games/daoc/drive_c/Mythic/chat.log", "lutris", "home/Games/daoc", "7"}}},

      {"Bottles, native and Flatpak",
       {{"~/.local/share/bottles/bottles/DAoC/bottle.yml", "Arch: win64\nName: Dark Age\n"},
        {"~/.local/share/bottles/bottles/DAoC/drive_c/Mythic/chat.log", ""},
        {"~/.local/share/bottles/bottles/NoYaml/drive_c/chat.log", ""},
        {"~/.var/app/com.usebottles.bottles/data/bottles/bottles/B2/bottle.yml", "\xff\xfe:::"},
        {"~/.var/app/com.usebottles.bottles/data/bottles/bottles/B2/drive_c/chat.log", ""}},
       {},
       {},
       {},
       "",
       "",
       {{"home/.var/app/com.usebottles.bottles/data/bottles/bottles/B2/drive_c/chat.log", "bottles",
         "home/.var/app/com.usebottles.bottles/data/bottles/bottles/B2", "B2", true},
        {"home/.local/share/bottles/bottles/NoYaml/drive_c/chat.log", "bottles",
         "home/.local/share/bottles/bottles/NoYaml", "NoYaml"},
        {"home/.local/share/bottles/bottles/DAoC/drive_c/Mythic/chat.log", "bottles",
         "home/.local/share/bottles/bottles/DAoC", "Dark Age"}}},

      {"Heroic: configured prefixes, Proton's pfx, its default folders",
       {{"~/.config/heroic/GamesConfig/abc.json",
         R"({"abc": {"winePrefix": "$T/heroic-proton", "wineVersion": {"type": "proton"}}})"},
        {"~/.var/app/com.heroicgameslauncher.hgl/config/heroic/config.json",
         R"({"defaultSettings": {"defaultWinePrefix": "~/hp", "winePrefix": "~/hp/x"}})"},
        {"~/.config/heroic/GamesConfig/broken.json", R"({"x": {"winePrefix": "$T/not-this")"},
        {"$T/not-this/drive_c/chat.log", ""},
        {"$T/heroic-proton/pfx/drive_c/Camelot/chat.log", ""},
        {"~/hp/x/drive_c/chat.log", ""},
        {"~/Games/Heroic/Prefixes/Top/drive_c/chat.log", ""},
        {"~/Games/Heroic/Prefixes/default/Deep/drive_c/chat.log", ""}},
       {},
       {},
       {},
       "",
       "",
       {{"home/Games/Heroic/Prefixes/default/Deep/drive_c/chat.log", "heroic",
         "home/Games/Heroic/Prefixes/default/Deep", ""},
        {"home/Games/Heroic/Prefixes/Top/drive_c/chat.log", "heroic",
         "home/Games/Heroic/Prefixes/Top", ""},
        {"home/hp/x/drive_c/chat.log", "heroic", "home/hp/x", "", true},
        {"heroic-proton/pfx/drive_c/Camelot/chat.log", "heroic", "heroic-proton/pfx", ""}}},
  };
}

// Prefixes overlap on purpose: a log may be reachable through a link, a launcher's own list and
// the settings at once, and must still be reported once, under the launcher that owns it.
TEST(FindGameLogs, EachLauncherLayoutGivesEachLogOnceNewestFirst) {
  for (const TTree& T : Trees()) {
    SCOPED_TRACE(T.Name);
    test::TTempDir Dir;
    const std::string Root = Dir.Path().string();
    fs::create_directories(Root + "/home");
    // Files written in quick succession could share a time, so each gets its own, a minute after
    // the one before. In the first tree the logs of ~/.wine, env and set get minutes 1, 2 and 3,
    // and so are expected in the order set, env, ~/.wine. Starting a day back keeps these times in
    // the past.
    auto Stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& [Path, Data] : T.Files) {
      const std::string File = Expand(Path, Root);
      test::WriteFile(File, Expand(Data, Root));
      // The assignment moves Stamp on and passes the new value in one step.
      fs::last_write_time(File, Stamp += std::chrono::minutes(1));
    }
    for (const auto& [Link, Target] : T.Links) {
      // A link's folder may hold nothing else, as with ~/.steam, and then no file above has
      // created it.
      fs::create_directories(fs::path(Expand(Link, Root)).parent_path());
      fs::create_symlink(Expand(Target, Root), Expand(Link, Root));
    }
    // Trees without Lutris games get no database at all, so the search also runs with that file
    // missing.
    if (!T.LutrisGames.empty())
      test::WriteLutrisDb(Root + "/home/.local/share/lutris/pga.db", T.LutrisGames);
    if (!T.Shortcuts.empty())
      test::WriteFile(Root + "/home/.local/share/Steam/userdata/4242/config/shortcuts.vdf",
                      test::SteamShortcutsVdf(T.Shortcuts));

    // The prefixes are expanded like the file paths, which is why a row may write its settings
    // prefix with "~".
    const TLogSearchPlaces Places{Root + "/home", Expand(T.EnvPrefix, Root),
                                  Expand(T.SettingsPrefix, Root)};
    const std::vector<TFoundLog> Logs = FindGameLogs(Places);
    EXPECT_EQ(Seen(Logs, Root), T.Expected);
    for (const TFoundLog& L : Logs) {
      // The logs in these trees are empty, so the size is 0; the next test uses one with three
      // bytes.
      EXPECT_EQ(L.Bytes, fs::file_size(L.Path));
      EXPECT_GT(L.Modified, 0);
    }
  }
}

TEST(FindGameLogs, NothingToFindAndUnreadableFolders) {
  test::TTempDir Dir;
  // Neither a home folder that does not exist nor no folder at all is an error; both give an empty
  // list.
  EXPECT_THAT(FindGameLogs({Dir / "no-home", "", ""}), IsEmpty());
  EXPECT_THAT(FindGameLogs({"", "", ""}), IsEmpty());
  // A locked folder in a prefix is passed over; the rest is still searched.
  test::WriteFile(Dir / "p/drive_c/open/chat.log", "x\r\n");
  fs::create_directories(Dir / "p/drive_c/locked");
  fs::permissions(Dir / "p/drive_c/locked", fs::perms::none);
  // The home folder is missing here too, yet the prefix from the settings is still searched.
  const std::vector<TFoundLog> Logs = FindGameLogs({Dir / "home", "", Dir / "p"});
  // Comes before the checks because a failing ASSERT leaves the test at once, and the locked
  // folder would then hinder the clean-up.
  fs::permissions(Dir / "p/drive_c/locked", fs::perms::owner_all);
  ASSERT_EQ(Logs.size(), 1u);
  EXPECT_EQ(Logs[0].Path, Dir / "p/drive_c/open/chat.log");
  EXPECT_EQ(Logs[0].Bytes, 3u);
}

TEST(LauncherCommand, EachLauncherStartsTheGameItsOwnWay) {
  // Bottles is given a program to run, and its expected path is this one with chat.log replaced by
  // camelot.exe in the same folder.
  const std::string Log = "/pfx/drive_c/Mythic/Camelot/chat.log";
  struct {
    TGamePrefix Prefix;
    std::vector<std::string> Expected;
  } const Cases[] = {
      {{"/s/pfx", TLauncher::Steam, "15040202329267634176", false, ""},
       {"steam", "steam://rungameid/15040202329267634176"}},
      {{"/s/pfx", TLauncher::Steam, "228980", true, ""},
       {"flatpak", "run", "com.valvesoftware.Steam", "steam://rungameid/228980"}},
      {{"/l", TLauncher::Lutris, "7", false, ""}, {"lutris", "lutris:rungameid/7"}},
      {{"/b", TLauncher::Bottles, "Dark Age", false, ""},
       {"bottles-cli", "run", "-b", "Dark Age", "-e", "/pfx/drive_c/Mythic/Camelot/camelot.exe"}},
      {{"/b", TLauncher::Bottles, "B2", true, ""},
       {"flatpak", "run", "--command=bottles-cli", "com.usebottles.bottles", "run", "-b", "B2",
        "-e", "/pfx/drive_c/Mythic/Camelot/camelot.exe"}},
      // Without an id, and for launchers without such a command: none.
      {{"/l", TLauncher::Lutris, "", false, ""}, {}},
      {{"/s/pfx", TLauncher::Steam, "", false, ""}, {}},
      {{"/h", TLauncher::Heroic, "x", false, ""}, {}},
      {{"/w", TLauncher::Wine, "x", false, ""}, {}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(LauncherCommand(C.Prefix, Log), C.Expected) << C.Prefix.Path;
  // The 32-bit id moves to the upper half and bit 25 is set below it: 3501819989 * 4294967296 +
  // 33554432 = 15040202329267634176. The result is above the signed 64-bit range, so it has to
  // stay unsigned. App ids such as 228980 are used unchanged.
  EXPECT_EQ(SteamShortcutGameId(3501819989u), 15040202329267634176u);
}

TEST(PrefixOfLog, TheOwnerByRealPath) {
  test::TTempDir Dir;
  test::WriteFile(Dir / "real/drive_c/g/chat.log", "");
  fs::create_directories(Dir / "other/drive_c");
  fs::create_directory_symlink(Dir / "real", Dir / "link");
  // The prefix that does not match stands first, so returning simply the first entry would fail.
  // The second is known only by its link, never by its real folder.
  const std::vector<TGamePrefix> Prefixes = {{Dir / "other", TLauncher::Wine, "", false, ""},
                                             {Dir / "link", TLauncher::Lutris, "3", false, ""}};
  // Both spellings lead to the same file, so comparing the paths as text would match only the one
  // through the link.
  for (const std::string& Log :
       {Dir / "real/drive_c/g/chat.log", Dir / "link/drive_c/g/chat.log"}) {
    const TGamePrefix* P = PrefixOfLog(Prefixes, Log);
    ASSERT_NE(P, nullptr) << Log;
    EXPECT_EQ(P->GameId, "3");
  }
  // Lies inside the prefix folder but not below its drive_c, so it belongs to no prefix.
  EXPECT_EQ(PrefixOfLog(Prefixes, Dir / "real/chat.log"), nullptr);
  EXPECT_EQ(PrefixOfLog(Prefixes, "/elsewhere/chat.log"), nullptr);
  EXPECT_EQ(PrefixOfLog(Prefixes, ""), nullptr);
}

} // namespace
} // namespace kelvo
