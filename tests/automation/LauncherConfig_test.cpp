/*
 * Checks the readers that pull Wine prefixes and game ids out of launcher files: YAML text, JSON
 * text and an SQLite database. Malformed or absent input gives an empty result, so the result
 * alone does not tell a damaged file from one without the value.
 */
#include "automation/LauncherConfig.h"

#include "automation/LauncherFiles.h"

#include "TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The section must match as well as the key: a prefix under wine or system is passed over. Inside
// single quotes a doubled quote stands for one, so it''s reads as it's. Flow mappings and block
// scalars yield an empty string.
TEST(YamlValue, ReadsOneKeyOfASection) {
  struct {
    const char* Text;
    const char* Expected;
  } const Cases[] = {
      {"game:\n  exe: /g/camelot.exe\n  prefix: /home/p/Games/daoc\nwine:\n  version: x\n",
       "/home/p/Games/daoc"},
      {"wine:\n  prefix: /not/this\ngame:\n    prefix: '/with space/it''s'  \n",
       "/with space/it's"},
      {"game:\n  prefix: \"/quoted\" \nsystem: {}\n", "/quoted"},
      {"game:\n  prefix: /p # a comment\n", "/p"},
      {"game:\n  exe: x\nsystem:\n  prefix: /system/not/game\n", ""},
      {"game: {prefix: /flow}\n", ""},
      {"game:\n  prefix: |\n    /block\n", ""},
      {"\x01\x02\xff garbage:::\n\n", ""},
      {"", ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(YamlValue(C.Text, "game", "prefix"), C.Expected) << C.Text;
  EXPECT_EQ(YamlTopValue("Arch: win64\nName: Dark Age\nPath: DAoC\n", "Name"), "Dark Age");
}

TEST(JsonWinePrefixes, FindsThePrefixesAnywhereAndNothingInBrokenJson) {
  // The 5 under the last winePrefix is skipped because it is not a string.
  EXPECT_THAT(JsonWinePrefixes(R"({"defaultSettings": {"winePrefix": "/a", "wineVersion": {}},
                                   "version": "v0", "list": [{"winePrefix": "/b"}, 3],
                                   "defaultWinePrefix": "~/Games/Heroic/Prefixes/default",
                                   "other": {"winePrefix": 5}})"),
              UnorderedElementsAre("/a", "/b", "~/Games/Heroic/Prefixes/default"));
  // The pair is complete before the text breaks off, yet nothing is kept from a document that
  // fails to parse.
  EXPECT_THAT(JsonWinePrefixes(R"({"winePrefix": "/a", )"), IsEmpty());
  EXPECT_THAT(JsonWinePrefixes(""), IsEmpty());
  // Nesting 100000 levels deep must end in an empty result, not an exhausted stack.
  EXPECT_THAT(JsonWinePrefixes(std::string(100000, '[')), IsEmpty());
}

TEST(LutrisGameIds, ReadsTheDatabaseAndNothingFromOtherFiles) {
  test::TTempDir Dir;
  test::WriteLutrisDb(Dir / "pga.db", {{3, "daoc-1700000000"}, {9, "other-1"}});
  EXPECT_THAT(LutrisGameIds(Dir / "pga.db"),
              ElementsAre(Pair("daoc-1700000000", 3), Pair("other-1", 9)));
  test::WriteFile(Dir / "broken.db", "SQLite format 3\0 but not really a database");
  EXPECT_THAT(LutrisGameIds(Dir / "broken.db"), IsEmpty());
  EXPECT_THAT(LutrisGameIds(Dir / "missing.db"), IsEmpty());
  // Opening an SQLite database can create the file, so the lookup must leave none behind.
  EXPECT_FALSE(std::filesystem::exists(Dir / "missing.db"));
}

} // namespace
} // namespace kelvo
