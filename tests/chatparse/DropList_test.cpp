#include "chatparse/DropList.h"

#include "TestUtil.h"
#include "common/IniFile.h"

#include "common/Text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iterator>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace {
struct TDropsFixture {
  TTempDir Dir;
  TDropItemList Drops;
  TDropsFixture() { Drops.ItemsFileName = Dir / "Items.ini"; }
};
} // namespace

TEST(DropList, SameNameAndSourceIsOneRecord) {
  TDropsFixture F;
  TDropItem* A = F.Drops.AddDrop("Rusty Sword", "goblin");
  EXPECT_EQ(F.Drops.AddDrop("Rusty Sword", "goblin"), A);
  EXPECT_EQ(F.Drops.AddDrop("rusty sword", "Goblin"), A);
  EXPECT_EQ(F.Drops.Count(), 1);
  // "*" reuses the oldest record of that name, whatever its source.
  TDropItem* Orc = F.Drops.AddDrop("Rusty Sword", "orc");
  EXPECT_NE(Orc, A);
  EXPECT_EQ(F.Drops.AddDrop("RUSTY SWORD", "*"), A);
  EXPECT_EQ(F.Drops.Last, A);
  EXPECT_EQ(F.Drops.IndexOfDrop("Rusty Sword", "orc"), 1);
  EXPECT_EQ(F.Drops.IndexOfDrop("Rusty Sword", "troll"), -1);
  // A literal "*" source only matches itself when looked up with another source.
  F.Drops.AddDrop("Key", "*");
  EXPECT_EQ(F.Drops.IndexOfDrop("Key", "goblin"), -1);
  // Name and source boundaries stay apart whatever bytes they hold.
  using namespace std::string_literals;
  TDropItem* Nul1 = F.Drops.AddDrop("a\0b"s, "c");
  EXPECT_NE(F.Drops.AddDrop("a", "b\0c"s), Nul1);
  F.Drops.Clear();
  EXPECT_EQ(F.Drops.Count(), 0);
  EXPECT_EQ(F.Drops.Last, nullptr);
  EXPECT_EQ(F.Drops.IndexOfDrop("Rusty Sword", "*"), -1);
}

TEST(DropList, ValuesAreLoadedAndSavedThroughItemsIni) {
  TDropsFixture F;
  WriteFile(F.Drops.ItemsFileName, "; item values\n[SellValue]\nApple=2\nBad=x\n[Other]\nK=1\n");
  EXPECT_EQ(F.Drops.AddDrop("apple", "goblin")->Value, 2);
  EXPECT_EQ(F.Drops.AddDrop("Bad", "goblin")->Value, 0);
  TDropItem* Sword = F.Drops.AddDrop("Rusty Sword", "goblin");
  EXPECT_EQ(Sword->Value, 0);
  Sword->SetValue(35);
  const std::string After = ReadFile(F.Drops.ItemsFileName);
  EXPECT_EQ(After, "; item values\n[SellValue]\nApple=2\nBad=x\nRusty Sword=35\n[Other]\nK=1\n");
  // An unchanged value writes nothing.
  std::filesystem::remove(F.Drops.ItemsFileName);
  Sword->SetValue(35);
  EXPECT_FALSE(std::filesystem::exists(F.Drops.ItemsFileName));
  // A later run sees the value for a new record.
  Sword->SetValue(40);
  TDropsFixture Later;
  Later.Drops.ItemsFileName = F.Drops.ItemsFileName;
  EXPECT_EQ(Later.Drops.AddDrop("Rusty Sword", "orc")->Value, 40);
}

TEST(DropList, NamesTheFileCannotHoldStayInMemory) {
  TDropsFixture F;
  for (const char* Name : {"a=b", "[Guild] Banner", "; odd", ""}) {
    TDropItem* Item = F.Drops.AddDrop(Name, "goblin");
    Item->SetValue(5);
    EXPECT_EQ(Item->Value, 5) << Name;
  }
  EXPECT_FALSE(std::filesystem::exists(F.Drops.ItemsFileName));
}

TEST(DropList, MagicNames) {
  struct {
    const char* Name;
    bool Magic;
  } Cases[] = {
      {"Rusty Sword", true},
      {"Sword of the Bear", false},
      {"Sword Of The Bear", true},
      {"2 Handed Sword", false},
      {"x", true},
      {"", true},
      {"Lord-Mayor's Hat", false},
      {"Bone x", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(IsMagicName(C.Name), C.Magic) << C.Name;
}

// Picking up what was just dropped skips the name lookup: it must still give
// the oldest item of that name, as a scan from the top does.
TEST(DropList, PickUpsFindTheOldestItemOfTheirName) {
  TDropsFixture F;
  const char* const Names[] = {"Rusty Sword", "rusty sword", "Bone", "BONE", "Rusty Swords"};
  const char* const Sources[] = {"goblin", "orc", "*", ""};
  const auto Scan = [&](std::string_view Name) {
    for (int I = 0; I < F.Drops.Count(); ++I)
      if (SameText(F.Drops.Items(I)->Name, Name))
        return I;
    return -1;
  };
  unsigned Seed = 7;
  for (int Step = 0; Step < 400; ++Step) {
    Seed = Seed * 1103515245u + 12345u;
    const char* Name = Names[(Seed >> 8) % std::size(Names)];
    const char* Source = Sources[(Seed >> 16) % std::size(Sources)];
    F.Drops.AddDrop(Name, Source);
    for (const char* Look : Names)
      ASSERT_EQ(F.Drops.IndexOfDrop(Look, "*"), Scan(Look)) << "step " << Step << ": " << Look;
    if (Step == 200)
      F.Drops.Clear();
  }
}

// An item value file that cannot be used costs the sell values of this run
// its memory between runs, nothing more: the parse goes on, the reason is
// told once, and the file stays as it was.
TEST(DropList, AnItemValueFileThatCannotBeUsedIsToldOnceAndLeftAlone) {
  const std::string Utf16("\xFF\xFE[\0S\0e\0l\0l\0V\0a\0l\0u\0e\0]\0\r\0\n\0", 26);
  const struct {
    const char* Kind;
    std::string Reason;
  } Cases[] = {
      {"utf16", "it is saved as UTF-16; save it as ANSI or UTF-8 text"},
      {"folder", "it is a folder"},
      {"fifo", "it is not a regular file"},
      {"unreadable", "Permission denied"},
      {"read-only", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Kind);
    TDropsFixture F;
    const std::string File = F.Drops.ItemsFileName;
    const std::string Kind = C.Kind;
    if (Kind == "utf16") {
      WriteFile(File, Utf16);
    } else if (Kind == "folder") {
      std::filesystem::create_directory(File);
    } else if (Kind == "fifo") {
      ASSERT_EQ(mkfifo(File.c_str(), 0644), 0);
    } else if (Kind == "unreadable") {
      if (geteuid() == 0)
        continue; // root reads any file
      WriteFile(File, "[SellValue]\nApple=2\n");
      ASSERT_EQ(chmod(File.c_str(), 0), 0);
    } else {
      WriteFile(File, "[SellValue]\nApple=2\n");
      ASSERT_EQ(chmod(File.c_str(), 0444), 0);
    }
    std::vector<std::string> Said;
    F.Drops.OnWarning = [&](const std::string& Text) { Said.push_back(Text); };
    // A FIFO in its place must not even be opened: opening one may block.
    const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(Watch, 0);
    ASSERT_GE(inotify_add_watch(Watch, File.c_str(), IN_OPEN), 0);

    TDropItem* Apple = F.Drops.AddDrop("Apple", "goblin");
    TDropItem* Sword = F.Drops.AddDrop("Rusty Sword", "goblin");
    EXPECT_EQ(Apple->Value, Kind == "read-only" ? 2 : 0);
    EXPECT_NO_THROW(Sword->SetValue(35));
    EXPECT_NO_THROW(Apple->SetValue(4));
    EXPECT_EQ(Sword->Value, 35);
    EXPECT_EQ(F.Drops.AddDrop("Rusty Sword", "*")->Value, 35);

    const std::string Want =
        Kind == "read-only"
            ? "Unable to write to " + File + ": the file is read-only" +
                  ". Sell values are kept for this run only."
            : "Cannot use " + File + ": " + C.Reason + ". Sell values are kept for this run only.";
    EXPECT_EQ(Said, std::vector<std::string>{Want});

    char Events[4096];
    const ssize_t Got = read(Watch, Events, sizeof Events);
    if (Kind == "fifo") {
      EXPECT_LT(Got, 0) << "the FIFO was opened";
      // The watch does see an open.
      const int Fd = open(File.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(Fd, 0);
      close(Fd);
      EXPECT_GT(read(Watch, Events, sizeof Events), 0);
    }
    close(Watch);
    struct stat St;
    ASSERT_EQ(lstat(File.c_str(), &St), 0);
    if (Kind == "utf16")
      EXPECT_EQ(ReadFile(File), Utf16);
    else if (Kind == "folder")
      EXPECT_TRUE(S_ISDIR(St.st_mode) && std::filesystem::is_empty(File));
    else if (Kind == "fifo")
      EXPECT_TRUE(S_ISFIFO(St.st_mode));
    else {
      chmod(File.c_str(), 0644);
      EXPECT_EQ(ReadFile(File), "[SellValue]\nApple=2\n");
    }
  }
}
