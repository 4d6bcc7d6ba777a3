/*
 * Checks INI reading and writing on real files in a scratch folder. Most tests store exact bytes,
 * go through TIniFile and then compare the bytes on disk, the values read back and the names left
 * in the folder. Lookups take the first match without regard to case; a write replaces the file as
 * a whole but keeps the bytes it need not change. A write that fails throws a KelvoError and
 * leaves file and values as they were. Further tests cover TIniFileCache, which follows changes on
 * disk, and writers in several processes.
 */
#include "common/IniFile.h"

#include "common/FileReplace.h"
#include "common/KelvoError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Gives each test a new, empty folder, so a test can compare the complete list of names in it and
// catch any file that a write leaves behind.
class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and Templ
    // holds the real folder name afterwards.
    std::string Templ = ::testing::TempDir() + "kelvo_ini_XXXXXX";
    ASSERT_NE(mkdtemp(Templ.data()), nullptr);
    Dir = Templ;
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Path(const std::string& Name) const { return Dir + "/" + Name; }

  // Overwrites an existing file in place, so its permissions and inode stay the same, as with a
  // simple editor. Binary mode keeps line ends as given.
  static void Put(const std::string& File, const std::string& Data) {
    std::ofstream Out(File, std::ios::binary);
    Out << Data;
    ASSERT_TRUE(Out.good());
  }

  // A missing file gives an empty string, so a comparison with "" does not prove that the file
  // exists.
  static std::string Get(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  }

  // The names in Folder but the lock files that writes leave beside a file
  // (".<name>.lock"), which hold no data.
  std::set<std::string> Entries(const std::string& Folder) const {
    std::set<std::string> Names;
    for (const auto& E : fs::directory_iterator(Folder)) {
      const std::string Name = E.path().filename().string();
      // Both conditions are needed: a temporary such as ".kelvo.ini.a1B2c3" also starts with a
      // dot, but it stays in the result so that a leftover fails the test.
      if (!(Name.front() == '.' && Name.ends_with(".lock")))
        Names.insert(Name);
    }
    return Names;
  }

  // An INI file holding Data, opened.
  TIniFile Open(const std::string& Data, const std::string& Name = "kelvo.ini") {
    Put(Path(Name), Data);
    return TIniFile(Path(Name));
  }

  std::string Dir;
};

// One lookup in a file that holds Data. Name becomes part of the test's name, so it must be unique
// in the table and consist of letters, digits and underscores.
struct ReadCase {
  const char* Name;
  std::string Data;
  std::string Section, Key;
  std::string Expected; // "<default>" when the lookup must miss
};

// Lets GoogleTest print a failing case by its name instead of dumping the object's bytes.
std::ostream& operator<<(std::ostream& Os, const ReadCase& C) {
  return Os << C.Name;
}

class IniFileRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

// ReadString and ValueExists must agree. A key with an empty value exists and reads as "", which
// differs from the default that a missing key gives.
TEST_P(IniFileRead, FindsTheValue) {
  const ReadCase& C = GetParam();
  const TIniFile Ini = Open(C.Data);
  EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "<default>"), C.Expected);
  EXPECT_EQ(Ini.ValueExists(C.Section, C.Key), C.Expected != "<default>");
}

// Names are compared without regard to case in Latin-1 as well, where \xC4 and \xE4 are the
// capital and small form of one letter. The literals with \xDC and \xFC are split because the
// letters "be" after them would be read as further hex digits. The function at the end names each
// test after its row.
INSTANTIATE_TEST_SUITE_P(
    Lookups, IniFileRead,
    ::testing::Values(
        ReadCase{"CaseInsensitive", "[Main]\nWidth=100\n", "MAIN", "wIDTH", "100"},
        ReadCase{"Latin1Folding",
                 "[\xC4rger]\n\xDC"
                 "ber=1\n",
                 "\xE4rger",
                 "\xFC"
                 "BER",
                 "1"},
        ReadCase{"FirstSectionWins", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
        ReadCase{"LaterDuplicateSectionIgnored", "[A]\nk=1\n[a]\nj=3\n", "a", "j", "<default>"},
        ReadCase{"FirstKeyWins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"KeyInOtherSection", "[A]\nx=1\n[B]\nk=1\n", "A", "k", "<default>"},
        ReadCase{"MissingSection", "[A]\nk=1\n", "B", "k", "<default>"},
        ReadCase{"BlanksAroundEverything", "  [ Main ]  \n\t Width \t=  100  \n", "Main", "Width",
                 "100"},
        ReadCase{"BlanksInLookupNames", "[Main]\nWidth=100\n", " Main ", " Width ", "100"},
        ReadCase{"SplitAtFirstEquals", "[A]\nk=a=b\n", "A", "k", "a=b"},
        ReadCase{"EmptyValueExists", "[A]\nk=\n", "A", "k", ""},
        ReadCase{"DoubleQuotes", "[A]\nk= \" x y \" \n", "A", "k", " x y "},
        ReadCase{"SingleQuotes", "[A]\nk='x'\n", "A", "k", "x"},
        ReadCase{"EmptyQuotes", "[A]\nk=\"\"\n", "A", "k", ""},
        ReadCase{"MismatchedQuotesKept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
        ReadCase{"LoneQuoteKept", "[A]\nk=\"\n", "A", "k", "\""},
        ReadCase{"InnerQuotesKept", "[A]\nk=a \"b\"\n", "A", "k", "a \"b\""},
        ReadCase{"CommentLineSkipped", "[A]\n  ;k=1\nk=2\n", "A", "k", "2"},
        ReadCase{"CommentIsNoKey", "[A]\n;k=1\n", "A", ";k", "<default>"},
        ReadCase{"SemicolonInValueKept", "[A]\nk=1 ; note\n", "A", "k", "1 ; note"},
        ReadCase{"LineWithoutEqualsSkipped", "[A]\nk\nk=2\n", "A", "k", "2"},
        ReadCase{"KeyBeforeAnySectionIgnored", "k=1\n[A]\nk=2\n", "A", "k", "2"},
        ReadCase{"HeaderWithoutBracket", "[A\nk=1\n", "A", "k", "1"},
        ReadCase{"TextAfterBracketIgnored", "[A] ; main\nk=1\n", "A", "k", "1"},
        ReadCase{"CrLf", "[A]\r\nk=1\r\nj=2\r\n", "A", "k", "1"},
        ReadCase{"CrLfQuoted", "[A]\r\nk=\"1\"\r\n", "A", "k", "1"},
        ReadCase{"NoFinalNewline", "[A]\nk=1", "A", "k", "1"},
        ReadCase{"NoFinalNewlineCr", "[A]\r\nk=1\r", "A", "k", "1"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Neither creating the object nor reading from it may create the file; that is left to the first
// write.
TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
  const TIniFile Ini(Path("none.ini"));
  EXPECT_EQ(Ini.ReadString("A", "k", "dflt"), "dflt");
  EXPECT_EQ(Ini.ReadInteger("A", "k", 7), 7);
  EXPECT_FALSE(Ini.ValueExists("A", "k"));
  EXPECT_FALSE(fs::exists(Path("none.ini")));
}

// The stored text is 2050 characters long. In the quoted case the quotes are removed before the
// cut; otherwise the result would start with a quote and hold one letter less.
TEST_F(IniFileTest, ReadStringTruncatesAt2047Characters) {
  const std::string Long = std::string(2047, 'a') + "bcd";
  const TIniFile Ini =
      Open("[A]\nlong=" + Long + "\nexact=" + Long.substr(0, 2047) + "\nquoted=\"" + Long + "\"\n");
  EXPECT_EQ(Ini.ReadString("A", "long", ""), Long.substr(0, 2047));
  EXPECT_EQ(Ini.ReadString("A", "exact", ""), Long.substr(0, 2047));
  EXPECT_EQ(Ini.ReadString("A", "quoted", ""), Long.substr(0, 2047));
}

// The default of -99 marks a value that was not accepted. The whole text must be a number, so
// "12abc" does not give 12, and a number outside the 32-bit range gives the default instead of
// wrapping round. Blanks and quotes around the number are already gone when it is parsed.
TEST_F(IniFileTest, ReadIntegerAcceptsDecimalAndHexOnly) {
  const struct {
    const char* Text;
    int32_t Expected;
  } Cases[] = {
      {"1000", 1000},      {"0x3E8", 1000},
      {"0X3E8", 1000},     {"$3E8", 1000},
      {"$3e8", 1000},      {"-12", -12},
      {"  42  ", 42},      {"'7'", 7},
      {"12abc", -99},      {"abc", -99},
      {"", -99},           {"0x", -99},
      {"1.5", -99},        {"2147483647", INT_MAX},
      {"2147483648", -99}, {"-2147483648", INT_MIN},
  };
  for (const auto& C : Cases) {
    const TIniFile Ini = Open(std::string("[A]\nn=") + C.Text + "\n");
    EXPECT_EQ(Ini.ReadInteger("A", "n", -99), C.Expected) << "value \"" << C.Text << "\"";
  }
  EXPECT_EQ(Open("[A]\n").ReadInteger("A", "n", -99), -99);
}

// A key is judged without the blanks around it, but a line break counts even at its end. The
// refused keys could not be read back: "a=b" would be split at its "=", a leading ";" makes the
// line a comment and a leading "[" makes it a header.
TEST(IniFileStorable, KeysAndValues) {
  const struct {
    const char* Key;
    bool Storable;
  } Keys[] = {{"Width", true}, {" Width ", true}, {"a;b", true},  {"a[b", true},
              {"a]b", true},   {"", false},       {"  ", false},  {"a=b", false},
              {"a\nb", false}, {"a\rb", false},   {"a\r", false}, {"\na", false},
              {"[a", false},   {"  [a", false},   {";a", false},  {" ;a", false}};
  for (const auto& C : Keys)
    EXPECT_EQ(TIniFile::IsStorableKey(C.Key), C.Storable) << "key \"" << C.Key << "\"";

  EXPECT_TRUE(TIniFile::IsStorableValue(""));
  EXPECT_TRUE(TIniFile::IsStorableValue(" a=b; [c] "));
  EXPECT_FALSE(TIniFile::IsStorableValue("a\nb"));
  EXPECT_FALSE(TIniFile::IsStorableValue("a\r"));
}

// One write, with the complete file content before and after it, so a changed byte anywhere in the
// file shows.
struct WriteCase {
  const char* Name;
  std::string Before;
  std::string Section, Key, Value;
  std::string After;
};

std::ostream& operator<<(std::ostream& Os, const WriteCase& C) {
  return Os << C.Name;
}

class IniFileWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// The result is checked in three ways: the bytes on disk, the value as the writing object sees it,
// and the value as a new object reads it. The folder must hold no temporary file afterwards.
TEST_P(IniFileWrite, ChangesOnlyWhatItMust) {
  const WriteCase& C = GetParam();
  TIniFile Ini = Open(C.Before);
  Ini.WriteString(C.Section, C.Key, C.Value);
  EXPECT_EQ(Get(Path("kelvo.ini")), C.After);
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"kelvo.ini"});
  EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "<default>"), C.Value);
  EXPECT_EQ(TIniFile(Path("kelvo.ini")).ReadString(C.Section, C.Key, "<default>"), C.Value);
}

// A replaced line keeps the spelling of its key but loses the blanks around it. A new key goes
// after the last key of its section, ahead of the blank lines and comments that lead to the next
// one; if the section holds just a comment, it goes after that. New lines take the line end that
// is more frequent in the file: one CRLF against two LF gives LF. A last line without an end is
// completed first.
INSTANTIATE_TEST_SUITE_P(
    Edits, IniFileWrite,
    ::testing::Values(
        WriteCase{"ReplaceKeepsKeySpelling", "[Main]\n  WIDTH  =  1  \nx=2\n", "main", "width",
                  "20", "[Main]\nWIDTH=20\nx=2\n"},
        WriteCase{"ReplaceFirstDuplicateKeyOnly", "[A]\nk=1\nK=2\n", "A", "k", "3",
                  "[A]\nk=3\nK=2\n"},
        WriteCase{"ReplaceInFirstDuplicateSectionOnly", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "3",
                  "[A]\nk=3\n[a]\nk=2\n"},
        WriteCase{"ReplaceLastLineWithoutNewline", "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
        WriteCase{"ReplaceKeepsCrLf", "[A]\nk=1\r\nj=2\n", "A", "k", "2", "[A]\nk=2\r\nj=2\n"},
        WriteCase{"ReplaceWithEmptyValue", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
        WriteCase{"InsertBeforeBlankLines", "[A]\nx=1\n\n\n[B]\ny=2\n", "A", "k", "5",
                  "[A]\nx=1\nk=5\n\n\n[B]\ny=2\n"},
        WriteCase{"InsertBeforeCommentOfNextSection", "[A]\nx=1\n; colours\n[B]\n", "A", "k", "5",
                  "[A]\nx=1\nk=5\n; colours\n[B]\n"},
        WriteCase{"InsertIntoSectionWithOnlyComment", "[A]\n; help\n\n[B]\n", "A", "k", "5",
                  "[A]\n; help\nk=5\n\n[B]\n"},
        WriteCase{"InsertIntoEmptySection", "[A]\n\n[B]\ny=2\n", "a", "k", "5",
                  "[A]\nk=5\n\n[B]\ny=2\n"},
        WriteCase{"InsertIntoFirstDuplicateSection", "[A]\nx=1\n[A]\ny=2\n", "A", "k", "5",
                  "[A]\nx=1\nk=5\n[A]\ny=2\n"},
        WriteCase{"InsertAtEndWithoutNewline", "[A]\nx=1", "A", "k", "5", "[A]\nx=1\nk=5\n"},
        WriteCase{"InsertAfterHeaderWithoutNewline", "[A]", "A", "k", "5", "[A]\nk=5\n"},
        WriteCase{"AppendSection", "[A]\nx=1\n", "B", "k", "5", "[A]\nx=1\n[B]\nk=5\n"},
        WriteCase{"AppendSectionWithoutFinalNewline", "[A]\nx=1", "B", "k", "5",
                  "[A]\nx=1\n[B]\nk=5\n"},
        WriteCase{"AppendToEmptyFile", "", "B", "k", "5", "[B]\nk=5\n"},
        WriteCase{"KeyBeforeSectionsIsNoSection", "k=1\n", "A", "k", "2", "k=1\n[A]\nk=2\n"},
        WriteCase{"NamesWrittenTrimmed", "", " B ", "\tk ", "5", "[B]\nk=5\n"},
        WriteCase{"ValueWithEqualsAndSemicolon", "[A]\nk=1\n", "A", "k", "a=b; c",
                  "[A]\nk=a=b; c\n"},
        WriteCase{"CrLfInsert", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "k", "5",
                  "[A]\r\nx=1\r\nk=5\r\n\r\n[B]\r\n"},
        WriteCase{"CrLfAppendWithoutFinalNewline", "[A]\r\nx=1", "B", "k", "5",
                  "[A]\r\nx=1\r\n[B]\r\nk=5\r\n"},
        WriteCase{"CrAtEndOfFileCompletedToCrLf", "[A]\r\nx=1\r", "A", "k", "5",
                  "[A]\r\nx=1\r\nk=5\r\n"},
        WriteCase{"MostlyLfStaysLf", "[A]\r\nx=1\ny=2\n", "B", "k", "5",
                  "[A]\r\nx=1\ny=2\n[B]\nk=5\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The file is full of near misses: a key before any section, a commented "Top", a "Top" in another
// section and one in a second "MAIN", mixed line ends and a last byte without a line end. The one
// line that may change is the quoted "Top" in the first Main section.
TEST_F(IniFileTest, WriteKeepsEveryOtherByteOfAHandEditedFile) {
  const std::string Before = "; Kelvo settings\r\n"
                             "\r\n"
                             "stray=before any section\r\n"
                             "   [ Main ]   ; the main window\r\n"
                             "\tLeft =  10\r\n"
                             "  Top= \"20\"\r\n"
                             "not a key line\r\n"
                             ";Top=30\r\n"
                             "\r\n"
                             "[Unknown]\n"
                             "Top=99\n"
                             "[MAIN]\r\n"
                             "Top=40\r\n"
                             "\r\n"
                             "\x1A";
  TIniFile Ini = Open(Before);
  Ini.WriteString("main", "TOP", "25");
  // The expected text is made from the old one by a single replacement, so the comparison covers
  // every other byte too.
  std::string Expected = Before;
  const std::string Old = "  Top= \"20\"\r\n";
  Expected.replace(Expected.find(Old), Old.size(), "Top=25\r\n");
  EXPECT_EQ(Get(Path("kelvo.ini")), Expected);
  EXPECT_EQ(Ini.ReadInteger("Main", "Top", 0), 25);
  EXPECT_EQ(Ini.ReadInteger("Unknown", "Top", 0), 99);
}

// The object goes on from its own result after each write. The first write has to end the line
// "x=1" before it can append "[B]", and the later ones insert into or replace lines that moved
// because of it. INT32_MIN is included because it has no positive counterpart, so code that
// negates it to print it would overflow.
TEST_F(IniFileTest, SuccessiveWritesOnOneObjectBuildOnEachOther) {
  TIniFile Ini = Open("[A]\r\nx=1");
  Ini.WriteString("B", "k", "1");
  Ini.WriteString("A", "y", "2");
  Ini.WriteInteger("B", "k", -5);
  Ini.WriteInteger("B", "min", INT32_MIN);
  Ini.WriteString("A", "x", "0");
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\r\nx=0\r\ny=2\r\n[B]\r\nk=-5\r\nmin=-2147483648\r\n");
  EXPECT_EQ(Ini.ReadInteger("B", "k", 0), -5);
  EXPECT_EQ(Ini.ReadInteger("B", "min", 0), INT32_MIN);
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"kelvo.ini"});
}

TEST_F(IniFileTest, WriteCreatesANewFileWithTheUsualPermissions) {
  // With this umask a new file gets 0666 less 027, which is 0640. The mask holds for the whole
  // process, so it is put back right after the write.
  const mode_t Saved = umask(027);
  TIniFile Ini(Path("new.ini"));
  Ini.WriteInteger("Main", "Width", 640);
  umask(Saved);
  EXPECT_EQ(Get(Path("new.ini")), "[Main]\nWidth=640\n");
  struct stat St;
  ASSERT_EQ(stat(Path("new.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"new.ini"});
}

// Deleting goes further than reading: a lookup sees just the first section of a name, so a
// password left in a later "RELAUNCH" would stay in the file without any lookup showing it. The
// other lines keep their bytes, and an emptied section keeps its header.
TEST_F(IniFileTest, DeleteKeyRemovesItFromEverySectionOfThatNameAndKeepsTheRest) {
  const std::string Before = "; top\r\n[Relaunch]\r\nPassword=a\r\nDelaySeconds=9\r\n"
                             "[Other]\r\nPassword=keep\r\n[RELAUNCH]\r\n password = b\r\n";
  TIniFile Ini = Open(Before);
  Ini.DeleteKey("relaunch", "PASSWORD");
  EXPECT_EQ(Get(Path("kelvo.ini")), "; top\r\n[Relaunch]\r\nDelaySeconds=9\r\n"
                                    "[Other]\r\nPassword=keep\r\n[RELAUNCH]\r\n");
  EXPECT_FALSE(Ini.ValueExists("Relaunch", "Password"));
  EXPECT_EQ(Ini.ReadInteger("Relaunch", "DelaySeconds", 0), 9);

  // No such key: the file is not written at all.
  const uint64_t Writes = TIniFile::WritesInProgram();
  Ini.DeleteKey("Relaunch", "Password");
  EXPECT_EQ(TIniFile::WritesInProgram(), Writes);
}

// A private write narrows the file to mode 0600. An ordinary write afterwards takes over the mode
// it finds, so the file does not become readable to others again.
TEST_F(IniFileTest, PrivateWriteMakesTheFileOwnerOnlyAndLaterWritesKeepIt) {
  TIniFile Ini = Open("[Main]\nWidth=640\n");
  ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), 0644), 0);
  Ini.WritePrivateString("Relaunch", "Password", "s3cret");
  struct stat St;
  ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);
  EXPECT_EQ(Get(Path("kelvo.ini")), "[Main]\nWidth=640\n[Relaunch]\nPassword=s3cret\n");
  Ini.WriteInteger("Main", "Width", 700);
  ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);

  // Inside a held update it joins the one replacement and still narrows it.
  ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), 0644), 0);
  // A new object is used here, so the held update starts from the file as it is now.
  TIniFile Held(Path("kelvo.ini"));
  Held.BeginUpdate();
  Held.WriteString("Main", "Top", "1");
  Held.WritePrivateString("Relaunch", "Password", "other");
  ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0644u); // nothing written yet
  Held.UpdateFile();
  ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);
  EXPECT_EQ(TIniFile(Path("kelvo.ini")).ReadString("Main", "Top", ""), "1");

  // A value that cannot be stored throws and leaves no holding behind.
  EXPECT_THROW(Ini.WritePrivateString("Relaunch", "Password", "a\nb"), KelvoError);
  Ini.WriteString("Main", "Left", "3");
  // If the refused write had left an update open, "Left" would still be waiting in memory. Reading
  // through a new object shows that it reached the disk.
  EXPECT_EQ(TIniFile(Path("kelvo.ini")).ReadString("Main", "Left", ""), "3");
}

// The file is replaced by a new one on each write, so its permission bits have to be carried over.
// The three modes show that they come from the old file and not from a fixed value or the umask.
TEST_F(IniFileTest, WriteKeepsPermissionBitsOfTheOldFile) {
  for (const mode_t Mode : {0600u, 0664u, 0640u}) {
    Put(Path("kelvo.ini"), "[A]\nk=1\n");
    ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), Mode), 0);
    TIniFile(Path("kelvo.ini")).WriteString("A", "k", "2");
    struct stat St;
    ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, Mode);
    EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=2\n");
  }
}

// The replacement has to happen where the link leads. Renaming a new file over "link.ini" itself
// would turn the link into a plain file and leave the old content in "real".
TEST_F(IniFileTest, WriteThroughASymlinkKeepsTheLink) {
  ASSERT_TRUE(fs::create_directory(Path("real")));
  Put(Path("real/kelvo.ini"), "[A]\nk=1\n");
  fs::create_symlink("real/kelvo.ini", Path("link.ini"));
  TIniFile Ini(Path("link.ini"));
  Ini.WriteString("A", "k", "2");
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(Get(Path("real/kelvo.ini")), "[A]\nk=2\n");
  EXPECT_EQ(Entries(Dir), (std::set<std::string>{"link.ini", "real"}));
  EXPECT_EQ(Entries(Path("real")), std::set<std::string>{"kelvo.ini"});
}

// The link exists but its target does not. The write follows the link and creates the target in
// the folder the link leads to, instead of failing or replacing the link.
TEST_F(IniFileTest, WriteThroughADanglingSymlinkCreatesItsTarget) {
  fs::create_symlink("target.ini", Path("link.ini"));
  TIniFile(Path("link.ini")).WriteString("A", "k", "1");
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(Get(Path("target.ini")), "[A]\nk=1\n");
}

// The folder is missing in one case and is a plain file in the other. The start of the message is
// fixed; the rest is the reason, which is not compared here. Creating the TIniFile does not fail,
// only the write does.
TEST_F(IniFileTest, WriteIntoAnUnusableFolderFails) {
  Put(Path("plain"), "x");
  for (const std::string& Target : {Path("missing/kelvo.ini"), Path("plain/kelvo.ini")}) {
    TIniFile Ini(Target);
    try {
      Ini.WriteString("A", "k", "1");
      ADD_FAILURE() << "no error writing " << Target;
    } catch (const KelvoError& E) {
      EXPECT_THAT(E.what(), ::testing::StartsWith("Unable to write to " + Target + ": "));
    }
    // The value must not show up in the object either, or the program would go on with a setting
    // that was not saved.
    EXPECT_FALSE(Ini.ValueExists("A", "k"));
  }
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"plain"});
  EXPECT_EQ(Get(Path("plain")), "x");
}

// Lowers the file size limit so that writing a larger file fails midway,
// like a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t Bytes) {
    // By default SIGXFSZ ends the process when the limit is passed. With the signal ignored, the
    // write fails with an error instead, as it would on a full disk.
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit New = Old;
    // Just the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    New.rlim_cur = Bytes;
    Set = setrlimit(RLIMIT_FSIZE, &New) == 0;
  }
  // The limit is lifted before the old signal handling comes back, so there is no moment at which
  // a large write could end the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
  }
  bool Set = false;

private:
  rlimit Old{};
  void (*OldHandler)(int) = nullptr;
};

TEST_F(IniFileTest, FailedWriteLeavesOldFileAndNoTemporary) {
  const std::string Before = "[A]\nk=1\n";
  TIniFile Ini = Open(Before);
  {
    // The limit holds for the whole process, so the block ends it before the checks and the second
    // write below.
    const FileSizeLimit Limit(4096);
    ASSERT_TRUE(Limit.Set);
    EXPECT_THROW(
        {
          try {
            // 10000 bytes against a limit of 4096 make the write fail partway. The inner handler
            // checks the message and throws the error again so that EXPECT_THROW sees it.
            Ini.WriteString("A", "k", std::string(10000, 'v'));
          } catch (const KelvoError& E) {
            EXPECT_EQ(E.what(), "Unable to write to " + Path("kelvo.ini") + ": File too large");
            throw;
          }
        },
        KelvoError);
  }
  EXPECT_EQ(Get(Path("kelvo.ini")), Before);
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"kelvo.ini"});
  EXPECT_EQ(Ini.ReadString("A", "k", ""), "1");
  // The object stays usable: the next write adds its own key and does not bring back the value
  // that failed.
  Ini.WriteString("A", "j", "2");
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=1\nj=2\n");
}

// Each row is tried on an existing file and on one that does not exist, since a refused write must
// neither change the first nor create the second. The value with line breaks shows what is at
// stake: stored as it is, it would add a section "B" with a key of its own.
TEST_F(IniFileTest, UnstorableNamesAndValuesAreRefusedBeforeTouchingTheFile) {
  const struct {
    std::string Section, Key, Value, Why;
  } Cases[] = {
      {"", "k", "v", "a section name is empty"},
      {"  ", "k", "v", "a section name is empty"},
      {"A\nB", "k", "v", "a section name contains a line break"},
      {"A\r", "k", "v", "a section name contains a line break"},
      {"A]B", "k", "v", "a section name contains ']'"},
      {"A", " ", "v", "a key is empty"},
      {"A", "k\nj", "v", "a key contains a line break"},
      {"A", "k\r", "v", "a key contains a line break"},
      {"A", "k=j", "v", "a key contains '='"},
      {"A", " [k", "v", "a key begins with '[' or ';'"},
      {"A", ";k", "v", "a key begins with '[' or ';'"},
      {"A", "k", "1\n[B]\nk=2", "a value contains a line break"},
      {"A", "k", "1\r", "a value contains a line break"},
  };
  const std::string Before = "[A]\nk=1\n";
  TIniFile Ini = Open(Before);
  TIniFile Fresh(Path("new.ini"));
  for (const auto& C : Cases) {
    for (TIniFile* Target : {&Ini, &Fresh}) {
      try {
        Target->WriteString(C.Section, C.Key, C.Value);
        ADD_FAILURE() << "no error for " << C.Why;
      } catch (const KelvoError& E) {
        EXPECT_EQ(E.what(), "Unable to write to " + Target->FileName() + ": " + C.Why);
      }
    }
  }
  EXPECT_EQ(Get(Path("kelvo.ini")), Before);
  EXPECT_EQ(Ini.ReadString("A", "k", ""), "1");
  EXPECT_FALSE(Ini.ValueExists("B", "k"));
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"kelvo.ini"});
}

// A blocking open of a FIFO without a writer would wait for ever, so the read has to return the
// default without doing that. The write must fail instead of putting a regular file in its place.
TEST_F(IniFileTest, FileThatCannotBeReadIsNeverReplaced) {
  ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0644), 0);
  TIniFile Ini(Path("fifo.ini"));
  EXPECT_EQ(Ini.ReadString("A", "k", "dflt"), "dflt");
  EXPECT_THROW(Ini.WriteString("A", "k", "1"), KelvoError);
  struct stat St;
  ASSERT_EQ(lstat(Path("fifo.ini").c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"fifo.ini"});
}

// Moves the file's modification time away from any time a write within the
// same clock tick could leave, so that an edit of the same size is told apart.
void SetModificationTime(const std::string& File, time_t Sec) {
  const timespec Times[2] = {{Sec, 0}, {Sec, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, File.c_str(), Times, 0), 0);
}

// An interval of 0 makes the cache look at the disk on every read. Each step changes the file in a
// different way, and the next read must already give the new value.
TEST_F(IniFileTest, CacheSeesEveryChangeMadeOnDisk) {
  const std::string File = Path("items.ini");
  TIniFileCache Cache(0);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), -1); // missing
  Put(File, "[S]\na=1\n");
  SetModificationTime(File, 1000000);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 1); // created
  Put(File, "[S]\na=2\n");
  SetModificationTime(File, 2000000);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 2); // same size, edited in place
  Put(File + ".new", "[S]\na=3\n");
  // The new file has the same size and modification time as the one it replaces, so neither of
  // these can tell the two apart; the cache has to notice the exchange by something else.
  SetModificationTime(File + ".new", 2000000);
  fs::rename(File + ".new", File);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 3); // replaced
  Put(Path("other.ini"), "[S]\na=4\n");
  EXPECT_EQ(Cache.Read(Path("other.ini")).ReadInteger("S", "a", -1), 4); // another file
  // Reading another file in between must not mix up the values of the two.
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 3);
  fs::remove(File);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), -1); // deleted
}

TEST_F(IniFileTest, CacheAsksTheDiskOncePerIntervalAndAfterEveryWriteOfOurs) {
  const std::string File = Path("items.ini");
  Put(File, "[S]\na=1\n");
  int64_t Now = 5000;
  // The cache gets its time from this function, so the test moves time by changing Now. The read
  // at 5000 starts an interval: at 5999 the old value still stands, and at 6000 the disk is asked
  // again.
  TIniFileCache Cache(1000, [&] { return Now; });
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 1);
  Put(File, "[S]\na=2\n");
  SetModificationTime(File, 1000000);
  Now += 999;
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 1); // not asked yet
  Now += 1;
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 2); // an interval later
  Put(File, "[S]\na=3\n");
  SetModificationTime(File, 2000000);
  Now -= 10; // a clock that went back asks again rather than never
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 3);
  // Another object of this program writes the file: seen without waiting.
  TIniFile(File).WriteInteger("S", "a", 4);
  // Now has not moved since the last read, so the interval cannot be the reason that the new value
  // is seen.
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 4);
}

TEST_F(IniFileTest, CacheWritesThroughAndStillSeesLaterEdits) {
  const std::string File = Path("items.ini");
  Put(File, "; values\n[S]\na=1\n");
  TIniFileCache Cache(0);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 1);
  // A write goes to the disk at once and keeps the comment and the other key. The cache then has
  // to give the new value as well.
  Cache.WriteInteger(File, "S", "b", 20);
  EXPECT_EQ(Get(File), "; values\n[S]\na=1\nb=20\n");
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "b", -1), 20);
  // Edited by hand after the write: the next write builds on the edit.
  Put(File, "[S]\na=7\n");
  SetModificationTime(File, 1000000);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "a", -1), 7);
  // The key "b" is missing from the result because the edit by hand removed it. A write built on
  // an older cached copy would bring it back.
  Cache.WriteInteger(File, "S", "c", 3);
  EXPECT_EQ(Get(File), "[S]\na=7\nc=3\n");
  // A refused write changes nothing.
  EXPECT_THROW(Cache.WriteString(File, "S", "bad=key", "1"), KelvoError);
  EXPECT_EQ(Cache.Read(File).ReadInteger("S", "c", -1), 3);
}

} // namespace
} // namespace kelvo

namespace kelvo {
namespace {

// BeginUpdate holds the writes in memory, where reads of the same object already see them, and
// UpdateFile stores them together. Others therefore see the file either before or after the whole
// group of changes, not halfway through.
TEST_F(IniFileTest, HeldWritesReachTheFileInOneReplacement) {
  TIniFile Ini = Open("[A]\nk=1\n");
  struct stat Before;
  ASSERT_EQ(stat(Path("kelvo.ini").c_str(), &Before), 0);
  Ini.BeginUpdate();
  Ini.WriteString("A", "k", "2");
  Ini.WriteString("B", "j", "3");
  Ini.WriteInteger("A", "n", 4);
  EXPECT_EQ(Ini.ReadString("B", "j", ""), "3");    // seen at once
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=1\n"); // not yet on disk
  Ini.UpdateFile();
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=2\nn=4\n[B]\nj=3\n");
  EXPECT_EQ(Entries(Dir), std::set<std::string>{"kelvo.ini"});

  // A held write that cannot be done leaves the file and the reads as they were.
  Ini.BeginUpdate();
  Ini.WriteString("A", "k", "5");
  // The file becomes read-only while a write is held, so the failure comes from UpdateFile and not
  // from WriteString. The object then drops the held "5" and gives "2" again, the value on disk.
  ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), 0444), 0);
  EXPECT_THROW(Ini.UpdateFile(), KelvoError);
  EXPECT_EQ(Ini.ReadString("A", "k", ""), "2");
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=2\nn=4\n[B]\nj=3\n");
}

// Replacing a file by renaming needs write permission on the folder, not on the file, so the
// system alone would let it through. The mode has to be checked to respect the owner's choice.
TEST_F(IniFileTest, AFileItsOwnerMadeReadOnlyIsNotReplaced) {
  TIniFile Ini = Open("[A]\nk=1\n");
  ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), 0444), 0);
  try {
    Ini.WriteString("A", "k", "2");
    ADD_FAILURE() << "a read-only file was written";
  } catch (const KelvoError& E) {
    EXPECT_EQ(E.what(), "Unable to write to " + Path("kelvo.ini") + ": the file is read-only");
  }
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=1\n");
  EXPECT_EQ(Ini.ReadString("A", "k", ""), "1");
  // The refusal is not remembered: once the file is writable again, the same object can write it.
  ASSERT_EQ(chmod(Path("kelvo.ini").c_str(), 0644), 0);
  Ini.WriteString("A", "k", "2");
  EXPECT_EQ(Get(Path("kelvo.ini")), "[A]\nk=2\n");
}

// A temporary is named with a dot, the file's name, another dot and six characters. The other
// names each miss that form in one way, by a longer ending, another file's name or no leading dot,
// and must be left alone although they are old.
TEST_F(IniFileTest, TemporariesOfOursAreRemovedByTheNextWrite) {
  TIniFile Ini = Open("[A]\nk=1\n");
  // What a writer killed a moment ago leaves: the next write holds the lock,
  // so no write of ours is in progress and even a fresh one goes.
  const std::string Old = Path(".kelvo.ini.a1B2c3"), Young = Path(".kelvo.ini.Zz9Yy8");
  for (const std::string& F : {Old, Young, Path(".kelvo.ini.toolong7"), Path(".other.ini.a1B2c3"),
                               Path("kelvo.ini.a1B2c3")})
    Put(F, "[A]\nk=0\n");
  // Two minutes in the past, for both the access and the modification time. Young keeps the
  // current time.
  const timespec Long[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  for (const std::string& F :
       {Old, Path(".kelvo.ini.toolong7"), Path(".other.ini.a1B2c3"), Path("kelvo.ini.a1B2c3")})
    ASSERT_EQ(utimensat(AT_FDCWD, F.c_str(), Long, 0), 0);
  Ini.WriteString("A", "k", "2");
  EXPECT_EQ(Entries(Dir), (std::set<std::string>{"kelvo.ini", ".kelvo.ini.toolong7",
                                                 ".other.ini.a1B2c3", "kelvo.ini.a1B2c3"}));
  EXPECT_TRUE(fs::exists(Path(".kelvo.ini.lock")));

  // A writer without the lock (the mob cache) leaves a young one alone: it
  // may belong to a write in progress.
  Put(Young, "x");
  Put(Old, "x");
  ASSERT_EQ(utimensat(AT_FDCWD, Old.c_str(), Long, 0), 0);
  // An empty result means success. This direct call goes by age: Old, stamped two minutes back, is
  // removed, while Young, just created, stays.
  EXPECT_EQ(ReplaceFile(Path("kelvo.ini"), "[A]\nk=3\n"), "");
  EXPECT_TRUE(fs::exists(Young));
  EXPECT_FALSE(fs::exists(Old));
}

// SIGKILL cannot be caught, so the child has no chance to tidy up and may leave a temporary file
// or a held lock. The parent's next write must succeed and clean up all the same.
TEST_F(IniFileTest, AWriterKilledMidWriteLeavesNothingAfterTheNextWrite) {
  const std::string File = Path("Items.ini");
  Put(File, "[SellValue]\n");
  // Kills land at random points of a stream of writes; whatever they leave,
  // one write afterwards leaves only the file and its lock.
  for (int Round = 0; Round < 20; ++Round) {
    const pid_t Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      try {
        TIniFileCache Cache;
        for (int I = 0;; ++I)
          Cache.WriteInteger(File, "SellValue", "Item " + std::to_string(I % 50), I);
      } catch (...) {
      }
      // _exit leaves the child without running the rest of the tests or TearDown, which would
      // delete the folder that the parent still uses.
      _exit(1);
    }
    // The delay grows from 2 ms in the first round to 15.3 ms in the last, so the kills fall at
    // different points of the child's work.
    usleep(static_cast<useconds_t>(2000 + Round * 700));
    kill(Pid, SIGKILL);
    int Status = 0;
    // Waiting makes sure that the child is gone before the parent writes, so what is then in the
    // folder was left by a dead process.
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    TIniFile(File).WriteInteger("SellValue", "After", Round);
    EXPECT_EQ(Entries(Dir), std::set<std::string>{"Items.ini"}) << "round " << Round;
    EXPECT_EQ(TIniFile(File).ReadInteger("SellValue", "After", -1), Round);
  }
}

// Each write replaces the complete file, so a program that wrote from an outdated copy would wipe
// out the keys that others had added. Three programs with 60 keys of their own each make such a
// loss visible as a total below 180.
TEST_F(IniFileTest, WritesOfSeveralProgramsAtOnceLoseNothing) {
  const std::string File = Path("Items.ini");
  Put(File, "[SellValue]\n");
  constexpr int Programs = 3, Each = 60;
  std::vector<pid_t> Children;
  for (int P = 0; P < Programs; ++P) {
    const pid_t Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      // Each program keeps its own cached copy, as the window and
      // kelvo-stats do, and writes while the others write too.
      TIniFileCache Cache;
      int Status = 0;
      try {
        for (int I = 0; I < Each; ++I) {
          // The read fills this program's cached copy just before the write, and another program
          // may change the file between the two.
          if (Cache.Read(File).ReadInteger("SellValue", "seen", -1) == -2)
            Status = 2;
          Cache.WriteInteger(File, "SellValue",
                             "Item " + std::to_string(P) + "-" + std::to_string(I), I);
        }
      } catch (...) {
        Status = 1;
      }
      // Checks that fail in a child do not reach the parent's test run, so the child reports
      // through its exit status, where 0 means that no write threw.
      _exit(Status);
    }
    Children.push_back(Pid);
  }
  for (const pid_t Pid : Children) {
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }
  const TIniFile Ini(File);
  int Found = 0;
  for (int P = 0; P < Programs; ++P)
    for (int I = 0; I < Each; ++I)
      Found += Ini.ReadInteger("SellValue", "Item " + std::to_string(P) + "-" + std::to_string(I),
                               -1) == I;
  EXPECT_EQ(Found, Programs * Each);
}

// Without skipping the three bytes of the mark, the first line would not begin with "[" and its
// section would not be found. A write keeps the mark at the front of the file.
TEST_F(IniFileTest, AUtf8ByteOrderMarkIsSkippedAndKept) {
  TIniFile Ini = Open("\xEF\xBB\xBF[SellValue]\r\nRusty Sword=35\r\n", "Items.ini");
  EXPECT_EQ(Ini.ReadInteger("SellValue", "Rusty Sword", 0), 35);
  Ini.WriteInteger("SellValue", "Bone", 2);
  EXPECT_EQ(Get(Path("Items.ini")), "\xEF\xBB\xBF[SellValue]\r\nRusty Sword=35\r\nBone=2\r\n");
  EXPECT_EQ(TIniFile(Path("Items.ini")).ReadInteger("SellValue", "Bone", 0), 2);
}

// A read throws here instead of giving the default, so that the user learns why the values are
// missing. A write is refused as well, because adding single-byte text would damage the file.
TEST_F(IniFileTest, AUtf16FileIsNeitherReadNorWritten) {
  // The length of 22 is given because the text contains zero bytes, at which a plain literal would
  // end: 2 bytes for the mark and 10 characters of 2 bytes. "\0001" is a zero byte followed by the
  // digit 1, since an octal escape takes at most three digits.
  const std::string Utf16Le("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0001\0\r\0\n\0", 22);
  const std::string Utf16Be("\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0001\0\r\0\n", 22);
  for (const std::string& Data : {Utf16Le, Utf16Be}) {
    Put(Path("Items.ini"), Data);
    TIniFile Ini(Path("Items.ini"));
    try {
      Ini.ReadInteger("S", "k", 0);
      ADD_FAILURE() << "a UTF-16 file was read";
    } catch (const KelvoError& E) {
      EXPECT_EQ(E.what(), "Cannot use " + Path("Items.ini") +
                              ": it is saved as UTF-16; save it as ANSI or UTF-8 text");
    }
    EXPECT_THROW(Ini.ValueExists("S", "k"), KelvoError);
    try {
      Ini.WriteInteger("S", "j", 2);
      ADD_FAILURE() << "a UTF-16 file was written";
    } catch (const KelvoError& E) {
      EXPECT_EQ(E.what(), "Unable to write to " + Path("Items.ini") +
                              ": it is saved as UTF-16; save it as ANSI or UTF-8 text");
    }
    // The refused write must leave every byte of the file as it was.
    EXPECT_EQ(Get(Path("Items.ini")), Data);
  }
}

TEST_F(IniFileTest, LookupsInALargeFileFindTheFirstMatch) {
  // The lookup index must give what a scan from the top gives: the first
  // section of a name, the first key in it, never a key of a later section.
  std::string Data = "[Big]\n";
  for (int I = 0; I < 5000; ++I)
    Data += "Key" + std::to_string(I) + "=" + std::to_string(I) + "\n";
  // These lines are traps for the index: a repeated key in other case at the end of the section,
  // and a second "BIG" section with one key of its own and one that the first section has too.
  Data += "key17=dup\n[Other]\nKey1=o\n[BIG]\nLater=1\nKey2=dup\n";
  TIniFile Ini = Open(Data);
  EXPECT_EQ(Ini.ReadInteger("big", "KEY4999", -1), 4999);
  EXPECT_EQ(Ini.ReadString("Big", "key17", ""), "17");
  EXPECT_EQ(Ini.ReadString("Big", "Key2", ""), "2");
  EXPECT_FALSE(Ini.ValueExists("Big", "Later"));
  EXPECT_EQ(Ini.ReadString("other", "key1", ""), "o");
  // Writes keep the index right.
  Ini.WriteString("Big", "Key5000", "new");
  // The key added to "Big" moved the lines of "Other" down by one, so this write and the reads
  // below would go wrong with line positions from before.
  Ini.WriteString("Other", "Key1", "p");
  EXPECT_EQ(Ini.ReadString("Big", "key5000", ""), "new");
  EXPECT_EQ(Ini.ReadString("Other", "Key1", ""), "p");
  EXPECT_EQ(Ini.ReadString("Big", "Key4999", ""), "4999");
}

} // namespace
} // namespace kelvo

namespace kelvo {
namespace {

// Found by fuzzing: a file beginning with zero bytes was written and then
// taken for UTF-16 (which was guessed from zero bytes) and refused.
TEST_F(IniFileTest, AFileWeWroteStaysReadable) {
  // The lengths are given because a literal that starts with a zero byte would otherwise make an
  // empty string.
  for (const std::string& Data : {std::string("\0", 1), std::string("\0a\0", 3)}) {
    TIniFile Ini = Open(Data);
    Ini.WriteString("Fuzz", "Key", "v");
    // A new object has to judge the file by its bytes alone, without knowing that this program
    // wrote it.
    EXPECT_EQ(TIniFile(Path("kelvo.ini")).ReadString("Fuzz", "Key", ""), "v");
  }
}

} // namespace
} // namespace kelvo
