#include "automation/Settings.h"

#include "TestUtil.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {
namespace {

using List = std::vector<std::string>;

TEST(SettingsFileName, BesideTheProgramWhenOneIsThereOrInItsBuildTree) {
  const struct {
    const char* Program;
    const char* There; // the one file that exists
    const char* Want;
  } Cases[] = {
      // A portable copy keeps its settings.
      {"/opt/kelvo/bin/kelvo", "/opt/kelvo/bin/kelvo.ini", "/opt/kelvo/bin/kelvo.ini"},
      {"a/b/Kelvo.exe", "a/b/Kelvo.ini", "a/b/Kelvo.ini"},
      {"/opt/kelvo.d/kelvo", "/opt/kelvo.d/kelvo.ini", "/opt/kelvo.d/kelvo.ini"},
      {"/opt/kelvo.tar.gz", "/opt/kelvo.tar.ini", "/opt/kelvo.tar.ini"},
      {"kelvo", "kelvo.ini", "kelvo.ini"},
      {"/kelvo", "/kelvo.ini", "/kelvo.ini"},
      {"/opt/.kelvo", "/opt/.kelvo.ini", "/opt/.kelvo.ini"},
      // Run from the build tree: the program itself or a test binary below it.
      {"/src/build/kelvo", "/src/build/CMakeCache.txt", "/src/build/kelvo.ini"},
      {"/src/build/tests/t", "/src/build/tests/../CMakeCache.txt", "/src/build/tests/t.ini"},
      {"kelvo", "./CMakeCache.txt", "kelvo.ini"},
      // Anything else: the user's folder, whatever the program's folder allows.
      {"/home/me/.local/bin/kelvo", "/home/me/.local/bin/kelvo-stats.ini", "@/kelvo/kelvo.ini"},
      {"/src/build/a/b/kelvo", "/src/build/CMakeCache.txt", "@/kelvo/kelvo.ini"},
      {"/usr/bin/kelvo", "/usr/share/CMakeCache.txt", "@/kelvo/kelvo.ini"},
  };
  test::TTempDir Dir;
  const std::string Home = Dir / "config";
  for (const auto& C : Cases) {
    const auto Exists = [&](const std::string& File) { return File == C.There; };
    std::string Want = C.Want;
    if (Want.front() == '@')
      Want = Home + Want.substr(1);
    EXPECT_EQ(SettingsFileName(C.Program, Home, Exists), Want) << C.Program;
  }
}

TEST(SettingsFileName, TheUserFolderIsMadePrivate) {
  test::TTempDir Dir;
  const std::string Home = Dir / "home/.config";
  const auto Nothing = [](const std::string&) { return false; };

  EXPECT_EQ(SettingsFileName("/usr/bin/kelvo", Home, Nothing), Home + "/kelvo/kelvo.ini");
  struct stat St;
  ASSERT_EQ(stat((Home + "/kelvo").c_str(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(Home.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);

  // The folder exists now; the name keeps the program's letter case.
  EXPECT_EQ(SettingsFileName("c.d/Kelvo.exe", Home, Nothing), Home + "/kelvo/Kelvo.ini");
}

TEST(SettingsFileName, RealCheckFindsTheFilesOnDisk) {
  test::TTempDir Dir;
  const char* OldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string SavedXdg = OldXdg ? OldXdg : "";
  setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
  std::filesystem::create_directories(Dir / "prefix/bin");
  // A writable folder alone is no reason to write beside the program.
  EXPECT_EQ(SettingsFileName(Dir / "prefix/bin/kelvo"), Dir / "config/kelvo/kelvo.ini");
  test::WriteFile(Dir / "prefix/bin/kelvo.ini", "");
  EXPECT_EQ(SettingsFileName(Dir / "prefix/bin/kelvo"), Dir / "prefix/bin/kelvo.ini");
  test::WriteFile(Dir / "prefix/CMakeCache.txt", "");
  EXPECT_EQ(SettingsFileName(Dir / "prefix/bin/other"), Dir / "prefix/bin/other.ini");
  if (OldXdg)
    setenv("XDG_CONFIG_HOME", SavedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFileName, UserConfigHome) {
  EXPECT_EQ(UserConfigHome("/xdg", "/home/u"), "/xdg");
  EXPECT_EQ(UserConfigHome(nullptr, "/home/u"), "/home/u/.config");
  EXPECT_EQ(UserConfigHome("", "/home/u"), "/home/u/.config");
  EXPECT_EQ(UserConfigHome("relative/cfg", "/home/u"), "/home/u/.config");
  const passwd* Pw = getpwuid(getuid());
  ASSERT_NE(Pw, nullptr);
  EXPECT_EQ(UserConfigHome(nullptr, nullptr), std::string(Pw->pw_dir) + "/.config");
  EXPECT_EQ(UserConfigHome(nullptr, ""), std::string(Pw->pw_dir) + "/.config");
}

class RecentFilesTest : public ::testing::Test {
protected:
  std::string Put(const std::string& Text) {
    test::WriteFile(Path, Text);
    return Path;
  }
  test::TTempDir Dir;
  const std::string Path = Dir / "kelvo.ini";
};

TEST_F(RecentFilesTest, ReadTakesTheCountAtItsWord) {
  const struct {
    const char* Text;
    List Want;
  } Cases[] = {
      {"[FileName]\nMRUCount=3\nMRU0=a.log\nMRU2=c.log\n", {"a.log", "", "c.log"}},
      {"[filename]\nmrucount=2\nMRU1=b\n[FILENAME]\nMRU0=ignored\n", {"", "b"}},
      {"[FileName]\nMRUCount=0x2\nMRU0= x \nMRU1=\"y\"\n", {"x", "y"}},
      {"[FileName]\nMRUCount=-3\nMRU0=a\n", {}},
      {"[FileName]\nMRUCount=many\nMRU0=a\n", {}},
      {"[FileName]\nMRU0=a\n", {}},
      {"", {}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ReadRecentFiles(TIniFile(Put(C.Text))), C.Want) << C.Text;

  const List Eight = ReadRecentFiles(TIniFile(Put("[FileName]\nMRUCount=8\nMRU7=h\n")));
  ASSERT_EQ(Eight.size(), 8u);
  EXPECT_EQ(Eight[7], "h");
}

TEST_F(RecentFilesTest, ReadSurvivesADamagedCount) {
  const List Got = ReadRecentFiles(TIniFile(Put("[FileName]\nMRUCount=2147483647\nMRU0=a\n")));
  ASSERT_FALSE(Got.empty());
  EXPECT_EQ(Got[0], "a");
  EXPECT_LE(Got.size(), 1000u);
}

TEST(AddToRecentFiles, NewNamesGoOnTopAndTheListKeepsFive) {
  List L = {"1", "2", "3", "4", "5", "6", "7", "8"}; // as read from a file
  AddToRecentFiles(L, "/l/new", "/w");
  EXPECT_EQ(L, (List{"/l/new", "1", "2", "3", "4"}));

  L.clear();
  for (const char* Name : {"/a", "/b", "/c", "/d", "/e", "/f"})
    AddToRecentFiles(L, Name, "/w");
  EXPECT_EQ(L, (List{"/f", "/e", "/d", "/c", "/b"}));

  AddToRecentFiles(L, "", "/w");
  EXPECT_EQ(L, (List{"/f", "/e", "/d", "/c", "/b"}));
}

TEST(AddToRecentFiles, AKnownNameMovesToTheTop) {
  const struct {
    List Before;
    const char* Name;
    List Want;
  } Cases[] = {
      // Third entry: moves up, nothing dropped.
      {{"/l/a.log", "/l/b.log", "/l/chat.log", "/l/d.log", "/l/e.log"},
       "/l/chat.log",
       {"/l/chat.log", "/l/a.log", "/l/b.log", "/l/d.log", "/l/e.log"}},
      // The last of five moves up and nothing is dropped.
      {{"/a", "/b", "/c", "/d", "/e"}, "/e", {"/e", "/a", "/b", "/c", "/d"}},
      // Names that differ only in case are different files.
      {{"/a", "/b", "/L/Chat.log", "/d", "/e"},
       "/l/chat.LOG",
       {"/l/chat.LOG", "/a", "/b", "/L/Chat.log", "/d"}},
      {{"/w/Chat.log", "/x"}, "CHAT.LOG", {"/w/CHAT.LOG", "/w/Chat.log", "/x"}},
      {{"/x", "/\xC9T\xC9.log"}, "/\xE9t\xE9.log", {"/\xE9t\xE9.log", "/x", "/\xC9T\xC9.log"}},
      // Whole entries only.
      {{"/w/chat.log"}, "chat.lo", {"/w/chat.lo", "/w/chat.log"}},
      // An empty entry (as read from a file) is no match for anything.
      {{"/a", "", "/b"}, "/b", {"/b", "/a", ""}},
  };
  for (auto C : Cases) {
    AddToRecentFiles(C.Before, C.Name, "/w");
    EXPECT_EQ(C.Before, C.Want) << C.Name;
  }
}

// chat.log opened in one folder and then in another is two files, each kept
// by its full path, so that a start from a third folder finds either.
TEST(AddToRecentFiles, NamesAreKeptAbsoluteAndComparedSo) {
  const struct {
    List Before;
    const char* Name;
    const char* Folder;
    List Want;
  } Cases[] = {
      {{}, "chat.log", "/game/a", {"/game/a/chat.log"}},
      {{"/game/a/chat.log"}, "chat.log", "/game/b", {"/game/b/chat.log", "/game/a/chat.log"}},
      // The same file by another spelling moves up rather than being added.
      {{"/game/b/chat.log", "/game/a/chat.log"},
       "./chat.log",
       "/game/a",
       {"/game/a/chat.log", "/game/b/chat.log"}},
      {{"/x", "/game/a/chat.log"}, "a//./chat.log", "/game", {"/game/a/chat.log", "/x"}},
      // A relative entry stored earlier stays as it is until it is used,
      // and then it is the file it names in this folder.
      {{"/x", "chat.log"}, "/y", "/game/c", {"/y", "/x", "chat.log"}},
      {{"/x", "chat.log"}, "chat.log", "/game/c", {"/game/c/chat.log", "/x"}},
      {{"chat.log", "/x"}, "/game/c/chat.log", "/game/c", {"/game/c/chat.log", "/x"}},
      // Links and ".." are not resolved: they may lead elsewhere.
      {{}, "../logs/chat.log", "/home/me/link", {"/home/me/link/../logs/chat.log"}},
      // A working folder that cannot be told leaves the name as given.
      {{}, "chat.log", "", {"chat.log"}},
  };
  for (auto C : Cases) {
    AddToRecentFiles(C.Before, C.Name, C.Folder);
    EXPECT_EQ(C.Before, C.Want) << C.Name << " in " << C.Folder;
  }
}

TEST(AddToRecentFiles, TheWorkingFolderKeepsTheLinksTheShellWent) {
  test::TTempDir Dir;
  std::filesystem::create_directory(Dir / "real");
  std::filesystem::create_directory_symlink(Dir / "real", Dir / "link");
  const std::string Before = std::filesystem::current_path().string();
  const char* OldPwd = std::getenv("PWD");
  const std::string SavedPwd = OldPwd ? OldPwd : "";
  ASSERT_EQ(chdir((Dir / "link").c_str()), 0);
  setenv("PWD", (Dir / "link").c_str(), 1);
  EXPECT_EQ(WorkingFolder(), Dir / "link");
  // A PWD left over from elsewhere is not believed.
  setenv("PWD", Before.c_str(), 1);
  EXPECT_EQ(WorkingFolder(), std::filesystem::canonical(Dir / "real").string());
  ASSERT_EQ(chdir(Before.c_str()), 0);
  if (OldPwd)
    setenv("PWD", SavedPwd.c_str(), 1);
  else
    unsetenv("PWD");
}

TEST_F(RecentFilesTest, WriteThenRead) {
  TIniFile Ini(Put("[Window]\nLeft=10\n[Filename]\nMRUCount=5\nMRU0=o0\nMRU1=o1\nMRU2=o2\n"
                   "MRU3=o3\nMRU4=o4\n"));
  const List L = {"/logs/chat.log", "", "/logs/%s 100%.log"};
  WriteRecentFiles(Ini, L);

  EXPECT_EQ(ReadRecentFiles(Ini), L);
  const TIniFile Again(Path);
  EXPECT_EQ(ReadRecentFiles(Again), L);
  EXPECT_EQ(Again.ReadString("FILENAME", "MRU3", ""), "o3"); // left behind, not read
  EXPECT_EQ(Again.ReadInteger("Window", "Left", 0), 10);
}

TEST_F(RecentFilesTest, AnUnstorableNameChangesNothing) {
  const std::string Before = "[FileName]\nMRUCount=1\nMRU0=old.log\n";
  TIniFile Ini(Put(Before));
  EXPECT_THROW(WriteRecentFiles(Ini, {"new.log", "bad\nname.log"}), KelvoError);
  EXPECT_EQ(test::ReadFile(Path), Before);
  EXPECT_EQ(ReadRecentFiles(Ini), List{"old.log"});
}

} // namespace
} // namespace kelvo
