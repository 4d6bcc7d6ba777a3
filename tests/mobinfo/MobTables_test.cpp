/*
 * Checks the mob data from its smallest parts upward: percent-encoding of names, in-memory tables
 * with fixed column widths, the XML text made from a table, and the store that fetches into such
 * tables. Rows go in through Replace as positional values and come back by row index and column
 * name, as text throughout. The store tests hand the store a fake HTTP service that records its
 * requests, so URLs, headers and timeouts can be read back without a network. Each test builds its
 * own tables or store, so they can run in any order.
 */
#include "zones/MobCache.h"
#include "zones/MobInfoModule.h"
#include "zones/MobTables.h"
#include "zones/MobUrl.h"

#include "common/KelvoError.h"
#include "platform/fake/FakeServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace kelvo {
namespace {

// Encoding works byte by byte: 0xE9 becomes %E9, not the UTF-8 pair %C3%A9 that the XML test
// further down expects for the same letter.
TEST(MobUrl, EncodesEveryByteOutsideTheUnreservedCharacters) {
  const struct {
    const char* Name;
    const char* Encoded;
  } cases[] = {
      {"goblin", "goblin"},
      {"river sprite", "river%20sprite"},
      {"Az09-._~", "Az09-._~"},
      // A name must not add query parameters or end the query.
      {"a&m=b", "a%26m%3Db"},
      {"1+1?#", "1%2B1%3F%23"},
      {"100%", "100%25"},
      {"*<>/\\", "%2A%3C%3E%2F%5C"},
      {"G\xE9rald \xFF", "G%E9rald%20%FF"},
      {"\x01\x7F", "%01%7F"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Encode(c.Name), c.Encoded) << c.Name;
}

TEST(MobTables, HoldTheRealmsAndZonesBeforeTheFirstFetch) {
  const TMobTable Realms = MakeRealmsTable();
  const TMobTable Zones = MakeZonesTable();
  ASSERT_EQ(Realms.RecordCount(), 3u);
  ASSERT_EQ(Zones.RecordCount(), 42u);
  EXPECT_EQ(Realms.Value(1, "name"), "Midgard");
  EXPECT_EQ(Zones.Value(0, "name"), "Camelot Hills");
  // Row index and zone id are different things: row 28 holds id 125.
  EXPECT_EQ(Zones.Value(28, "id"), "125");
  EXPECT_EQ(Zones.Value(28, "name"), "Spindelhalla (Arachtite Caves)") << "fills its 30 characters";
  EXPECT_EQ(Zones.Value(41, "name"), "Spraggon Lair");
  // surveyed_zones counts the zones listed for the realm.
  for (size_t R = 0; R < Realms.RecordCount(); ++R) {
    int Count = 0;
    for (size_t Z = 0; Z < Zones.RecordCount(); ++Z)
      Count += Zones.Value(Z, "realm_id") == Realms.Value(R, "id");
    EXPECT_EQ(std::to_string(Count), Realms.Value(R, "surveyed_zones"));
  }
  // Realms and zones start with built-in rows, while mobs exist only once Replace has put them
  // there.
  EXPECT_EQ(MakeMobsTable().RecordCount(), 0u);
  EXPECT_THROW(Zones.Value(0, "nosuch"), KelvoError);
}

TEST(MobTables, ReplaceCutsToWidthsAndRefusesMisshapenRowsWhole) {
  TMobTable Mobs = MakeMobsTable();
  // Every column is cut to its own width: mob_id to 4, name from 22 characters to 20, and in the
  // nested row x from 123456 to 12345 and level from 100 to 10.
  Mobs.Replace({{{"12345", "hobgoblin snake-finder", ""}, {{{"123456", "1", "100", "7"}, {}}}}});
  EXPECT_EQ(Mobs.Value(0, "mob_id"), "1234");
  EXPECT_EQ(Mobs.Value(0, "name"), "hobgoblin snake-find");
  EXPECT_EQ(Mobs.Rows()[0].Nested[0].Values, (std::vector<std::string>{"12345", "1", "10", "7"}));

  // A good row, then one value short: nothing of it is taken.
  EXPECT_THROW(Mobs.Replace({{{"1", "a", ""}, {}}, {{"2", "b"}, {}}}), KelvoError);
  // Nested rows are checked too: this one has three values where x, y, level and zone are needed.
  EXPECT_THROW(Mobs.Replace({{{"1", "a", ""}, {{{"1", "2", "3"}, {}}}}}), KelvoError);
  // The row from the first Replace must survive both failures. Storing rows while still checking
  // them would leave mob_id "1" here instead of "1234".
  ASSERT_EQ(Mobs.RecordCount(), 1u);
  EXPECT_EQ(Mobs.Value(0, "mob_id"), "1234");
}

TEST(MobCache, HoldsTheFieldsAndEveryRowWithNestedRowsAndEscapes) {
  TMobTable Mobs = MakeMobsTable();
  Mobs.Replace({{{"7", "Sir G\xE9rald", "Knight & \"<Guard>\""},
                 {{{"100", "200", "30", "0"}, {}}, {{"101", "201", "31", "2"}, {}}}},
                {{"8", "wolf", ""}, {}}});
  const std::string Xml = TableToXml(Mobs);
  // Each part must occur as one unbroken run, which pins the attribute order, the escapes and the
  // lack of white space between tags. The byte 0xE9 comes out as UTF-8, C3 A9, and a mob without
  // sightings still gets an empty mobseen element.
  for (const char* Part : {
           "<FIELD attrname=\"mob_id\" fieldtype=\"string\" WIDTH=\"4\"/>",
           "<FIELD attrname=\"typetag\" fieldtype=\"string\" WIDTH=\"32\"/>",
           "<FIELD attrname=\"mobseen\" fieldtype=\"nested\"><FIELDS>"
           "<FIELD attrname=\"x\" fieldtype=\"string\" WIDTH=\"5\"/>",
           "<ROW mob_id=\"7\" name=\"Sir G\xC3\xA9rald\" "
           "typetag=\"Knight &amp; &quot;&lt;Guard&gt;&quot;\"><mobseen>"
           "<ROWmobseen x=\"100\" y=\"200\" level=\"30\" zone=\"0\"/>"
           "<ROWmobseen x=\"101\" y=\"201\" level=\"31\" zone=\"2\"/></mobseen></ROW>",
           "<ROW mob_id=\"8\" name=\"wolf\" typetag=\"\"><mobseen></mobseen></ROW>",
       })
    EXPECT_NE(Xml.find(Part), std::string::npos) << Part << "\nin\n" << Xml;
}

TEST(MobInfo, NameAndTypeShowsTheTypetagInBracketsAfterATab) {
  TFakeHttp Http;
  TdmdMobInfo Store(Http, "/nonexistent/kelvo.ini");
  Store.dsMobs.Replace({{{"1", "goblin", "Guard"}, {}}, {{"2", "wolf", ""}, {}}});
  EXPECT_EQ(Store.dsMobsnameandtypeGetText(0), "goblin\t[Guard]");
  // An empty typetag drops the tab as well as the brackets.
  EXPECT_EQ(Store.dsMobsnameandtypeGetText(1), "wolf");
}

TEST(MobInfo, CreationSetsTheDefaultsAndTheRequestsUseThem) {
  TFakeHttp Http;
  TdmdMobInfo Store(Http, "/nonexistent/kelvo.ini");
  EXPECT_EQ(Store.Host, "127.0.0.1:8642");
  EXPECT_EQ(Store.ScriptPath, "/daoc/mobs.php?");
  EXPECT_EQ(Store.CacheDir, "cache");
  EXPECT_EQ(Store.TimeoutSeconds, 15);
  EXPECT_THROW(Store.FetchRealms(), KelvoError); // the fake has no answer
  ASSERT_EQ(Http.Calls.size(), 1u);
  // ScriptPath ends in its own question mark, so the query is appended directly. The fake records
  // the call even though the fetch then throws.
  EXPECT_EQ(Http.Calls[0].Url, "http://127.0.0.1:8642/daoc/mobs.php?a=realms&f=xml");
  EXPECT_EQ(Http.Calls[0].TimeoutMs, 15000u);
  EXPECT_EQ(
      Http.Calls[0].Headers,
      (THttp::THeaders{{"Accept", "text/xml"}, {"User-Agent", "Mozilla/3.0 (compatible; Kelvo)"}}));
}

TEST(MobInfo, ReadsItsSettingsWhenCreated) {
  const std::string Ini = ::testing::TempDir() + "mobinfo_settings.ini";
  const struct {
    const char* Text;
    const char* Host;
    int Timeout;
  } cases[] = {
      {"[MobInfo]\nHost=mobs.example:8080\nTimeoutSeconds=3\n", "mobs.example:8080", 3},
      {"[mobinfo]\nhost=h\ntimeoutseconds=0\n", "h", 15},
      {"[MobInfo]\nTimeoutSeconds=-5\n", "127.0.0.1:8642", 15},
      {"[MobInfo]\nTimeoutSeconds=99999999\n", "127.0.0.1:8642", 3600},
  };
  // Section and key names match in any case, and a missing key keeps its default. A timeout of 0
  // or -5 falls back to 15, while 99999999 is held to 3600.
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store reads it.
    std::ofstream(Ini, std::ios::binary | std::ios::trunc) << c.Text;
    TFakeHttp Http;
    const TdmdMobInfo Store(Http, Ini);
    EXPECT_EQ(Store.Host, c.Host) << c.Text;
    EXPECT_EQ(Store.TimeoutSeconds, c.Timeout) << c.Text;
  }
  std::remove(Ini.c_str());
}

TEST(MobInfo, AHostThatIsNoPlainHostIsRefusedBeforeAnyRequest) {
  TFakeHttp Http;
  TdmdMobInfo Store(Http, "/nonexistent/kelvo.ini");
  // These cover an empty host and ones that would bring their own path, user name, fragment or
  // space into the URL.
  for (const char* Host : {"", "evil.example/x?", "user@host", "host#frag", "a b"}) {
    Store.Host = Host;
    EXPECT_THROW(Store.FetchZones(), KelvoError) << Host;
  }
  EXPECT_TRUE(Http.Calls.empty());
  // A refused fetch leaves the built-in zones in place.
  EXPECT_EQ(Store.dsZones.RecordCount(), 42u);
}

} // namespace
} // namespace kelvo
