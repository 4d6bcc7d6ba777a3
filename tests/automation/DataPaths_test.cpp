/*
 * Checks where the program looks for the chat log and where it keeps its data. The search tests
 * build a small drive_c in a scratch folder and compare the one path returned, or an empty string
 * when there is none. The folder tests pass environment values in as arguments, so the real
 * environment plays no part. The last test runs the preparation of the user's folder repeatedly,
 * because what it does depends on what is already there.
 */
#include "automation/DataPaths.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& File) {
  fs::create_directories(File.parent_path());
  test::WriteFile(File, "");
}

TEST(FindChatLogUnder, NameOrderDepthAndCase) {
  struct {
    std::vector<std::string> Files; // below drive_c
    std::string Expected;           // "" for none
  } const Cases[] = {
      {{}, ""},
      {{"Mythic/Camelot/chat.log"}, "Mythic/Camelot/chat.log"},
      // Folders in name order; the first folder that holds one wins.
      {{"users/me/chat.log", "Program Files/Mythic/Camelot/chat.log"},
       "Program Files/Mythic/Camelot/chat.log"},
      // A folder's own file before anything deeper in it.
      {{"a/b/chat.log", "a/chat.log"}, "a/chat.log"},
      {{"Mythic/CHAT.LOG"}, "Mythic/CHAT.LOG"},
      {{"Mythic/chat.log.old", "Mythic/chatlog"}, ""},
      // Six folder levels below drive_c, not seven.
      {{"1/2/3/4/5/6/chat.log"}, "1/2/3/4/5/6/chat.log"},
      {{"1/2/3/4/5/6/7/chat.log"}, ""},
  };
  for (const auto& C : Cases) {
    test::TTempDir Dir;
    const fs::path Root = Dir / "drive_c";
    // Made even for the row without files, so that row searches an empty folder and not a missing
    // one.
    fs::create_directories(Root);
    for (const std::string& F : C.Files)
      Touch(Root / F);
    EXPECT_EQ(FindChatLogUnder(Root), C.Expected.empty() ? "" : (Root / C.Expected).string())
        << testing::PrintToString(C.Files);
  }
}

TEST(FindChatLogUnder, PassesOverLinkLoopsAndUnreadableFolders) {
  test::TTempDir Dir;
  const fs::path Root = Dir / "drive_c";
  fs::create_directories(Root / "a");
  // The link leads back to the root, so a search that followed it would go round through
  // a/loop/a/loop.
  fs::create_directory_symlink(Root, Root / "a/loop");
  fs::create_directories(Root / "b/locked");
  Touch(Root / "c/chat.log");
  // Folders are visited in name order, so both obstacles, in a and b, come before the log in c.
  chmod((Root / "b/locked").c_str(), 0);
  EXPECT_EQ(FindChatLogUnder(Root), (Root / "c/chat.log").string());
  EXPECT_EQ(FindChatLogUnder(Dir / "missing"), "");
  // Gives the rights back so that the scratch folder's removal can open this folder.
  chmod((Root / "b/locked").c_str(), 0755);
}

TEST(DataPaths, FoldersFromTheEnvironment) {
  EXPECT_EQ(UserDataDir("/x/data", "/home/p"), "/x/data/kelvo");
  // A relative data folder counts as not set, and the default below the home folder is used.
  EXPECT_EQ(UserDataDir("relative", "/home/p"), "/home/p/.local/share/kelvo");
  EXPECT_EQ(UserDataDir(nullptr, "/home/p"), "/home/p/.local/share/kelvo");
  EXPECT_EQ(WineDriveC("/games/daoc", "/home/p"), "/games/daoc/drive_c");
  EXPECT_EQ(WineDriveC("", "/home/p"), "/home/p/.wine/drive_c");

  test::TTempDir Temp;
  const fs::path Dir = Temp / "";
  fs::create_directories(Dir / "usr/bin");
  // The shipped data is looked for next to the program's folder, from usr/bin to usr/share/kelvo,
  // and the answer stays empty until that folder exists.
  EXPECT_EQ(ShippedDataDir(Dir / "usr/bin"), "");
  fs::create_directories(Dir / "usr/share/kelvo");
  EXPECT_EQ(ShippedDataDir(Dir / "usr/bin"), (Dir / "usr/share/kelvo").string());
}

TEST(PrepareUserDataDir, CreatesTheFolderAndCopiesTheMapsOnce) {
  test::TTempDir Temp;
  const fs::path Dir = Temp / "";
  Touch(Dir / "share/maps/maps.ini");
  Touch(Dir / "share/maps/zone.jpg");
  const fs::path User = Dir / "home/.local/share/kelvo";
  // The result is an error text, so an empty string means success.
  EXPECT_EQ(PrepareUserDataDir(User, Dir / "share"), "");
  EXPECT_TRUE(fs::exists(User / "maps/maps.ini"));
  EXPECT_TRUE(fs::exists(User / "maps/zone.jpg"));

  // The player's own maps are never replaced.
  fs::remove(User / "maps/zone.jpg");
  test::WriteFile(User / "maps/maps.ini", "[mine]\n");
  EXPECT_EQ(PrepareUserDataDir(User, Dir / "share"), "");
  EXPECT_EQ(test::ReadFile(User / "maps/maps.ini"), "[mine]\n");
  // The deleted picture stays away: with a maps folder present, not even missing files are filled
  // in.
  EXPECT_FALSE(fs::exists(User / "maps/zone.jpg"));

  // Nothing shipped (a build folder): just the folder.
  EXPECT_EQ(PrepareUserDataDir(Dir / "other", ""), "");
  EXPECT_TRUE(fs::is_directory(Dir / "other"));

  // A file where the folder should be.
  test::WriteFile(Dir / "file", "");
  EXPECT_NE(PrepareUserDataDir(Dir / "file", ""), "");
}

} // namespace
} // namespace kelvo
