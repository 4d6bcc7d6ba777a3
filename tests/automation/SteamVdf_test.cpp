#include "automation/SteamVdf.h"

#include "automation/LauncherFiles.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(SteamLibraryPaths, BothLayoutsAndBrokenFiles) {
  struct {
    const char* Text;
    std::vector<std::string> Expected;
    bool Parses;
  } const Cases[] = {
      // The current layout, with the main library listed too.
      {"\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/p/.local/share/Steam\"\n"
       "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
       "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t}\n}\n",
       {"/home/p/.local/share/Steam", "/mnt/games/Steam Library"},
       true},
      // The old layout, with comments, escapes, an unquoted token and a
      // platform condition; "contentstatsid" is no library.
      {"// written by Steam\n\"LibraryFolders\" {\n \"TimeNextStatsReport\" \"1\"\n"
       " \"contentstatsid\" \"-42\"\n \"1\" \"/mnt/a\\\\b\" [$LINUX]\n 2 /mnt/c\n}\n",
       {"/mnt/a\\b", "/mnt/c"},
       true},
      {"\"libraryfolders\" { \"0\" { \"path\" \"/mnt/x\" }", {}, false}, // cut short
      {"\"libraryfolders\" { \"0\" \"/mnt/x }", {}, false},              // unclosed quote
      {"\"libraryfolders\" } {", {}, false},
      {"", {}, true},
      {"\"other\" { \"0\" { \"path\" \"/mnt/x\" } }", {}, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    const std::optional<TVdfNode> Root = ParseTextVdf(C.Text);
    ASSERT_EQ(Root.has_value(), C.Parses);
    if (Root) {
      EXPECT_EQ(SteamLibraryPaths(*Root), C.Expected);
    }
  }
}

TEST(ParseSteamShortcuts, ReadsTheIdsAsUnsignedAndRefusesCutData) {
  const std::string Data = test::SteamShortcutsVdf(
      {{-793147307, "Dark Age of Camelot", "\"x\""}, {12345, "Other", "\"/bin/true\""}});
  const auto List = ParseSteamShortcuts(Data);
  ASSERT_TRUE(List);
  ASSERT_EQ(List->size(), 2u);
  EXPECT_EQ((*List)[0].AppId, 3501819989u);
  EXPECT_EQ((*List)[0].Name, "Dark Age of Camelot");
  EXPECT_EQ((*List)[1].AppId, 12345u);
  EXPECT_EQ((*List)[1].Exe, "\"/bin/true\"");

  // Cut anywhere before the shortcuts' map ends: nothing, and no read past
  // the end (the sanitizer build watches).
  const size_t MapEnd = Data.size() - 1;
  for (size_t N = 0; N < MapEnd; ++N)
    EXPECT_FALSE(ParseSteamShortcuts(Data.substr(0, N))) << N;
  // An unknown type byte.
  std::string Odd = Data;
  Odd[Odd.find("AppName") - 1] = '\x42';
  EXPECT_FALSE(ParseSteamShortcuts(Odd));
  // A text file where the binary one belongs.
  EXPECT_FALSE(ParseSteamShortcuts("\"shortcuts\" { }"));
}

} // namespace
} // namespace kelvo
