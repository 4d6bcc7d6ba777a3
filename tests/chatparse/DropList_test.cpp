#include "chatparse/DropList.h"

#include "TestUtil.h"
#include "common/IniFile.h"

#include "common/Text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>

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
