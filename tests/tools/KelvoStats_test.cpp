// kelvo-stats as scripts use it: the golden report of the bundled sample,
// the trace format, and its errors and exit codes.
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>
#include <vector>

using namespace kelvo::test;
namespace fs = std::filesystem;

namespace {

// Status stays -1 when the pipe cannot be opened or the shell does not exit normally, so a test
// that expects 0, 1 or 2 then fails.
struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs kelvo-stats with Args in the folder Dir, capturing both streams.
TRun RunStats(const fs::path& Dir, const std::string& Args) {
  const std::string ErrFile = (Dir / ".stderr").string();
  // The cd makes the scratch folder the working directory, so tests pass bare log names and put
  // Items.ini or maps/maps.ini there. Args is not quoted, so the shell splits it into words: an
  // empty Args passes no argument, while a pair of single quotes passes one blank argument.
  const std::string Cmd =
      "cd '" + Dir.string() + "' && '" KELVO_STATS_EXE "' " + Args + " 2>'" + ErrFile + "'";
  TRun R;
  FILE* P = ::popen(Cmd.c_str(), "r");
  if (!P)
    return R;
  std::array<char, 65536> Buf;
  size_t N;
  // Reads to the end of the output before pclose closes the pipe; closing earlier would cut it
  // short. Appending by length keeps NUL bytes too.
  while ((N = std::fread(Buf.data(), 1, Buf.size(), P)) > 0)
    R.Out.append(Buf.data(), N);
  const int Raw = ::pclose(P);
  // pclose returns a wait status, not an exit code. A shell ended by a signal has no exit code and
  // gives -1.
  R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  R.Err = ReadFile(ErrFile);
  fs::remove(ErrFile);
  return R;
}

// A scratch copy of the bundled data, since sales write to Items.ini.
void CopySample(const TTempDir& Dir) {
  // Dir already exists, so the contents of data land directly in it, with Items.ini beside
  // chat.log.
  fs::copy(fs::path(KELVO_SOURCE_DIR) / "data", Dir.Path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

} // namespace

// Output must match byte for byte. The Items.ini comparison also fixes how values are saved: new
// names go to the end, in this order, and the text before them stays as it was.
TEST(KelvoStats, SampleLogMatchesTheCheckedReport) {
  TTempDir Dir;
  CopySample(Dir);
  const TRun R = RunStats(Dir.Path(), "--json chat.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  // Checked line by line against tests/data/sample_expected_figures.md.
  EXPECT_EQ(R.Out, ReadFile(std::string(KELVO_TEST_DATA) + "/sample_expected.json"));
  // The copper sales were written back; the known values were not rewritten.
  EXPECT_EQ(ReadFile((Dir.Path() / "Items.ini").string()),
            ReadFile(std::string(KELVO_SOURCE_DIR) + "/data/Items.ini") +
                "Rusty Sword=35\nbone of the beast=4\nTorn Cloth=12\n");
}

TEST(KelvoStats, ReportAndTraceRunOnTheSample) {
  TTempDir Dir;
  CopySample(Dir);
  const TRun Report = RunStats(Dir.Path(), "chat.log");
  ASSERT_EQ(Report.Status, 0) << Report.Err;
  EXPECT_NE(Report.Out.find("Enemies ("), std::string::npos);
  const TRun Trace = RunStats(Dir.Path(), "--trace chat.log");
  ASSERT_EQ(Trace.Status, 0) << Trace.Err;
  // rfind from position 0 can match only at the start, so this asks whether the trace begins with
  // this event. The failure message is cut to 80 characters.
  EXPECT_EQ(Trace.Out.rfind("1\tOnLogOpened\n", 0), 0u) << Trace.Out.substr(0, 80);
}

TEST(KelvoStats, TraceNumbersLinesAndShowsValues) {
  TTempDir Dir;
  WriteFile(Dir / "t.log", "\r\n[12:00:00] You successfully make a Sword!  (100)\r\n"
                           "[12:00:01] [ALL]:  ]Hi \xE9t\xE9\r\n"
                           "[12:00:02] You are healed by Anna for 150 hit points.\r\n");
  const TRun R = RunStats(Dir.Path(), "--trace t.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "2\tOnCraftMade\t100\n2\tOnMasterpiece\n3\tOnAllChat\tHi \xC3\xA9t\xC3\xA9\n"
                   "4\tOnHealed\t150\n");
}

TEST(KelvoStats, ParseErrorStopsWithLineNumber) {
  TTempDir Dir;
  WriteFile(Dir / "bad.log", "[12:00:00] You stand up.\r\n\r\n[25:00:00] x\r\n[12:00:00] y\r\n");
  const TRun Json = RunStats(Dir.Path(), "--json bad.log");
  EXPECT_EQ(Json.Status, 1);
  EXPECT_EQ(Json.Out, "");
  EXPECT_EQ(Json.Err, "kelvo-stats: line 3: Invalid argument to time encode\n");
  const TRun Trace = RunStats(Dir.Path(), "--trace bad.log");
  EXPECT_EQ(Trace.Status, 1);
  EXPECT_EQ(Trace.Out, "1\tOnStandUp\n");
  // A line longer than a read block is one line, not three.
  WriteFile(Dir / "long.log",
            "[12:00:00] You stand up.\r\n" + std::string(9000, 'x') + "\r\n[25:00:00] x\r\n");
  EXPECT_EQ(RunStats(Dir.Path(), "long.log").Err,
            "kelvo-stats: line 3: Invalid argument to time encode\n");
}

// "lines" counts the lines ended by a CR, empty ones included; an LF-only
// log has none, which is said on standard error.
TEST(KelvoStats, CountsLinesAndSaysWhenNoneEndsWithACarriageReturn) {
  TTempDir Dir;
  // Three lines end with a CR: the empty one, the long one and the sit-down one. The trailing xyz
  // has none and is left out without a message.
  WriteFile(Dir / "crlf.log",
            "\r\n" + std::string(5000, 'x') + "\r\n[12:00:00] You sit down.\r\nxyz");
  const TRun R = RunStats(Dir.Path(), "--json crlf.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  EXPECT_NE(R.Out.find("\"lines\": 3,"), std::string::npos);
  WriteFile(Dir / "lf.log", "[12:00:00] You sit down.\n[12:00:01] You stand up.\n");
  const TRun Lf = RunStats(Dir.Path(), "--json lf.log");
  // An LF-only log is no failure: the exit code is 0, the report is still written, and the message
  // goes to standard error, where it cannot spoil the JSON.
  EXPECT_EQ(Lf.Status, 0);
  EXPECT_EQ(Lf.Err, "kelvo-stats: No line of lf.log ends with a carriage return; the game ends "
                    "its lines with CR LF\n");
  EXPECT_NE(Lf.Out.find("\"lines\": 0,"), std::string::npos);
}

TEST(KelvoStats, EmptyLogGivesDefaults) {
  TTempDir Dir;
  WriteFile(Dir / "empty.log", "");
  const TRun R = RunStats(Dir.Path(), "--json empty.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_NE(R.Out.find("\"lines\": 0,"), std::string::npos);
  EXPECT_NE(R.Out.find("\"log_date_time\": \"1899-12-30 00:00:00\""), std::string::npos);
  EXPECT_NE(R.Out.find("\"current_enemy\": null"), std::string::npos);
  EXPECT_NE(R.Out.find("\"events\": {}"), std::string::npos);
  // The readable report shows a clock no line has set as "-".
  const TRun Text = RunStats(Dir.Path(), "empty.log");
  ASSERT_EQ(Text.Status, 0) << Text.Err;
  EXPECT_NE(Text.Out.find("Log clock:       - (logging off)\n"), std::string::npos) << Text.Out;
  // A line with only a time moves the clock to 14:03:07 and leaves the day at its start value, so
  // the report no longer shows "-".
  WriteFile(Dir / "one.log", "[14:03:07] You sit down.\r\n");
  EXPECT_NE(RunStats(Dir.Path(), "one.log").Out.find("Log clock:       1899-12-30 14:03:07"),
            std::string::npos);
}

// Names with quotes, backslashes, control characters and Latin-1 letters
// come out as valid JSON in the library's own layout, and read back as the
// names the log held.
TEST(KelvoStats, JsonEscapesNamesAndKeepsTheLibraryLayout) {
  TTempDir Dir;
  WriteFile(Dir / "odd.log",
            "[12:00:00] The gob\"lin\x01 attacks you and you block the blow!\r\n"
            "[12:00:01] You examine Caf\xE9 \\ Bar.  It is aggressive towards you.\r\n"
            "[12:00:02] You prepare to perform a Tab\tStyle\x7F!\r\n"
            "[12:00:03] You attack Caf\xE9 \\ Bar with your sword and hit for 10 damage!\r\n"
            "[12:00:04] The gob\"lin\x01 drops a Ring \b\fof \xFF\x80.\r\n"
            "[12:00:05] @@You say, \"tab\there\x1F\"\r\n");
  const TRun R = RunStats(Dir.Path(), "--json odd.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  // ordered_json keeps the keys in the order read. Plain json would sort them, and the dump below
  // could differ from a correctly laid out report.
  const auto Doc = nlohmann::ordered_json::parse(R.Out);
  EXPECT_EQ(Doc.dump(2) + "\n", R.Out);
  ASSERT_EQ(Doc["enemies"].size(), 2u);
  const auto& Gob = Doc["enemies"][0];
  EXPECT_EQ(Gob["name"], "gob\"lin\x01");
  EXPECT_EQ(Gob["styles"], nlohmann::ordered_json::array());
  EXPECT_EQ(Gob["current_style"], nullptr);
  const auto& Cafe = Doc["enemies"][1];
  EXPECT_EQ(Cafe["name"], "Caf\u00e9 \\ Bar");
  // The style prepared at 12:00:02 is used up by the attack at 12:00:03, which makes it the
  // previous style of the enemy attacked.
  EXPECT_EQ(Cafe["previous_style"], "Tab\tStyle\x7F");
  EXPECT_EQ(Cafe["hits"]["head"], nlohmann::ordered_json::array({0, 0}));
  // Latin-1 maps each byte to the code point of the same value, so 80 becomes U+0080; Windows-1252
  // would make it the euro sign.
  EXPECT_EQ(Doc["drops"][0]["name"], "Ring \b\fof \u00ff\u0080");
  EXPECT_EQ(Doc["drops"][0]["magic"], false);
  EXPECT_EQ(Doc["said_text"], "tab\there\x1F");
}

TEST(KelvoStats, UsageAndFileErrors) {
  TTempDir Dir;
  // A plain open of a FIFO for reading waits for a writer, and this one has none, so a program
  // that did so would hang the test.
  ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
  // Exit code 2 stands for a wrong command line, 1 for a file that cannot be used. ErrStart is
  // compared as a prefix, since the usage text goes on; an entry ending in a newline fixes its
  // whole first line.
  struct {
    const char* Args;
    int Status;
    const char* ErrStart;
  } Cases[] = {
      {"", 2, "usage: kelvo-stats"},
      {"--json", 2, "usage: kelvo-stats"},
      {"--json --trace x.log", 2, "usage: kelvo-stats"},
      {"--bogus x.log", 2, "usage: kelvo-stats"},
      {"a.log b.log", 2, "usage: kelvo-stats"},
      {"--find-logs x.log", 2, "usage: kelvo-stats"},
      {"missing.log", 1, "kelvo-stats: Cannot open file missing.log: No such file or directory\n"},
      // Neither hangs nor passes for an empty log.
      {"fifo", 1, "kelvo-stats: Cannot open file fifo: not a regular file\n"},
      {"/dev/zero", 1, "kelvo-stats: Cannot open file /dev/zero: not a regular file\n"},
      {"/proc/self/status", 1,
       "kelvo-stats: Cannot open file /proc/self/status: not a regular file\n"},
      {"''", 1, "kelvo-stats: Filename is blank"},
  };
  for (const auto& C : Cases) {
    const TRun R = RunStats(Dir.Path(), C.Args);
    EXPECT_EQ(R.Status, C.Status) << C.Args;
    EXPECT_EQ(R.Err.rfind(C.ErrStart, 0), 0u) << C.Args << ": " << R.Err;
    EXPECT_EQ(R.Out, "") << C.Args;
  }
  const TRun Help = RunStats(Dir.Path(), "--help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("--json"), std::string::npos);
  EXPECT_NE(Help.Out.find("--find-logs"), std::string::npos);
  const TRun Version = RunStats(Dir.Path(), "--version");
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out.rfind("kelvo-stats ", 0), 0u);
}

// Environment variables for the life of a test; the child sees them.
class TScopedEnv {
public:
  TScopedEnv(std::initializer_list<std::pair<const char*, std::string>> Vars) {
    for (const auto& [Name, Value] : Vars) {
      // The old value is copied because setenv may invalidate what getenv points to. nullopt marks
      // a variable that was not set, which is not the same as an empty one.
      const char* Old = std::getenv(Name);
      FOld.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
      setenv(Name, Value.c_str(), 1);
    }
  }
  // Scopes may nest: the inner one is destroyed first and puts back the values the outer one had
  // set.
  ~TScopedEnv() {
    for (const auto& [Name, Old] : FOld)
      Old ? setenv(Name, Old->c_str(), 1) : unsetenv(Name);
  }

private:
  // The names are kept as pointers, so they must outlive the object; string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> FOld;
};

TEST(KelvoStats, FindLogsListsTheGamesLogsAsJsonNewestFirst) {
  TTempDir Dir;
  const std::string Home = Dir / "home";
  const std::string Old = Dir / "p/drive_c/users/me/CHAT.LOG";
  const std::string New = Home + "/.wine/drive_c/Mythic/Camelot/chat.log";
  WriteFile(Old, "old\r\n");
  WriteFile(New, "newer\r\n");
  struct utimbuf Times {};
  Times.actime = Times.modtime = 1797170587; // 2026-12-13 14:03:07 UTC
  // The times are set after both files are written, since writing would change them.
  ASSERT_EQ(::utime(New.c_str(), &Times), 0);
  Times.actime = Times.modtime = 1797170587 - 86400 - 1;
  ASSERT_EQ(::utime(Old.c_str(), &Times), 0);

  // One log lies in the prefix named by WINEPREFIX, the other in .wine under HOME. TZ is fixed so
  // that the expected times do not depend on the machine's zone.
  const TScopedEnv Env{{"HOME", Home}, {"WINEPREFIX", Dir / "p"}, {"TZ", "UTC0"}};
  const TRun R = RunStats(Dir.Path(), "--find-logs");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  const nlohmann::json Doc = nlohmann::json::parse(R.Out);
  // Key order does not matter when plain json objects are compared, but array order does, so this
  // checks newest first.
  EXPECT_EQ(Doc, nlohmann::json::parse(R"([
    {"path": ")" + New + R"(", "launcher": "wine", "prefix": ")" +
                                       Home + R"(/.wine",
     "bytes": 7, "modified": "2026-12-13 14:03:07"},
    {"path": ")" + Old + R"(", "launcher": "wine", "prefix": ")" +
                                       Dir / "p" + R"(",
     "bytes": 5, "modified": "2026-12-12 14:03:06"}])"));

  // Nothing found: an empty array, not an error.
  const TScopedEnv None{{"HOME", Dir / "empty"}, {"WINEPREFIX", Dir / "none"}};
  const TRun Empty = RunStats(Dir.Path(), "--find-logs");
  EXPECT_EQ(Empty.Status, 0);
  EXPECT_EQ(nlohmann::json::parse(Empty.Out), nlohmann::json::array());
}

TEST(KelvoStats, OddDataFilesAreToldOnStandardError) {
  TTempDir Dir;
  // The region Camelot Hills is looked up as section Camelot_Hills. The log enters it twice, and
  // the exact match on R.Err below allows the message only once.
  WriteFile(Dir / "maps/maps.ini", "[Camelot_Hills]\nMapCount=99999999\n");
  WriteFile(Dir / "chat.log", "[10:00:00] (Region) You have entered Camelot Hills.\r\n"
                              "[10:00:01] (Region) You have entered Camelot Hills.\r\n");
  const TRun R = RunStats(Dir.Path(), "--json chat.log");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "kelvo-stats: maps/maps.ini: [Camelot_Hills] MapCount=99999999; only the "
                   "first 1,000 maps are read\n");

  // An item value file the program cannot use is named once, and the run
  // goes on without it and leaves it as it was.
  const std::string Utf16("\xFF\xFE[\0S\0]\0", 8);
  WriteFile(Dir / "Items.ini", Utf16);
  WriteFile(Dir / "drop.log", "[10:00:00] The goblin drops a Rusty Sword.\r\n"
                              "[10:00:01] The orc drops a Rusty Sword.\r\n");
  const TRun Bad = RunStats(Dir.Path(), "drop.log");
  EXPECT_EQ(Bad.Status, 0);
  EXPECT_EQ(Bad.Err, "kelvo-stats: Cannot use Items.ini: it is saved as UTF-16; save it as ANSI "
                     "or UTF-8 text. Sell values are kept for this run only.\n");
  EXPECT_NE(Bad.Out.find("Rusty Sword"), std::string::npos) << Bad.Out;
  EXPECT_EQ(ReadFile(Dir / "Items.ini"), Utf16);
}
