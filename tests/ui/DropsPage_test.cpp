/*
 * Drives the drops page through its real buttons and checkbox and compares the text in the memo.
 * Items go straight into the parser's drop list, so no log is read. The page shows them only after
 * a click on the dump button, so each test fills the list, clicks, then reads the memo as whole
 * text or as blocks, one block per line.
 */
#include "UiFixture.h"

#include "chatparse/DropList.h"
#include "ui/DropsPage.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace kelvo::test {
namespace {

class TDropsPageTest : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    Create();
    Memo = Main->DropsPage->findChild<QPlainTextEdit*>(QStringLiteral("memDrops"));
    Dump = Main->DropsPage->findChild<QPushButton*>(QStringLiteral("btnDumpDrops"));
    Reset = Main->DropsPage->findChild<QPushButton*>(QStringLiteral("btnResetDrops"));
    OnlyMagic = Main->DropsPage->findChild<QCheckBox*>(QStringLiteral("chkOnlyMagic"));
    // findChild gives null for an unknown object name. The fatal assert in SetUp keeps a test body
    // from running with a null control.
    ASSERT_TRUE(Memo && Dump && Reset && OnlyMagic);
  }
  // Value and flag are set on the item already in the list, so the next dump sees them.
  TDropItem* Add(const std::string& Name, const std::string& Source, int32_t Value, bool Magic) {
    TDropItem* Item = Main->Parser().Drops.AddDrop(Name, Source);
    Item->Value = Value;
    Item->IsMagic = Magic;
    return Item;
  }
  std::string MemoText() const { return Memo->toPlainText().toLatin1().toStdString(); }

  QPlainTextEdit* Memo = nullptr;
  QPushButton* Dump = nullptr;
  QPushButton* Reset = nullptr;
  QCheckBox* OnlyMagic = nullptr;
};

// Under the heading, above the total.
const std::string Heading =
    "Item" + std::string(22, ' ') + "Source" + std::string(18, ' ') + "Magic Value";
// Pads the label to 55 characters and adds a space, so the number starts at offset 56, as in the
// item lines. Items carries its own singular or plural. A label over 55 characters would wrap the
// unsigned subtraction.
std::string Total(const std::string& Items, int64_t Value) {
  const std::string Left = "Total of " + Items + ", in copper pieces";
  return Left + std::string(55 - Left.size(), ' ') + " " + std::to_string(Value);
}

TEST_F(TDropsPageTest, LinesHaveFixedColumnsUnderAHeadingAndOverTheTotal) {
  EXPECT_EQ(MemoText(), "") << "nothing until DumpList";
  EXPECT_EQ(Dump->toolTip().toStdString(), "List the items dropped, picked up and sold");
  Add("Sword", "goblin", 150, false);
  Add("Rusty Dagger", "*", 12, true);
  Add("Wolf Pelt", "", 0, true);
  Add("Sword of the Great Northern Bear", "goblin", 2147483647, false);
  Dump->click();
  const std::string Sword =
      std::string("Sword") + std::string(20, ' ') + " goblin" + std::string(19, ' ') + "   N 150";
  EXPECT_EQ(Sword.size(), 59u);
  EXPECT_EQ(MemoText(),
            Heading + "\n" + Sword + "\n" + //
                "Rusty Dagger" + std::string(13, ' ') + " *" + std::string(24, ' ') +
                "   Y 12\n" +                                                                  //
                "Wolf Pelt" + std::string(16, ' ') + " " + std::string(25, ' ') + "   Y 0\n" + //
                "Sword of the Great Northern Bear goblin" + std::string(19, ' ') +
                "   N 2147483647\n" + //
                Total("4 items", 2147483647LL + 162));
  // "Magic" ends over the flag, "Value" and the total begin over the values.
  EXPECT_EQ(Heading.find("Magic") + 5, Sword.find(" N") + 2);
  EXPECT_EQ(Heading.find("Value"), Sword.find("150"));
  EXPECT_EQ(Total("4 items", 1).find_last_of(' ') + 1, Sword.find("150"));
}

TEST_F(TDropsPageTest, OnlyMagicFiltersAtTheNextDump) {
  Add("Sword", "goblin", 1, false);
  Add("Rusty Dagger", "goblin", 2, true);
  Dump->click();
  OnlyMagic->setChecked(true);
  // Heading, two items and total make 4 blocks; with the filter on, one item is left and the count
  // is 3.
  EXPECT_EQ(Memo->document()->blockCount(), 4); // nothing happens until DumpList
  Dump->click();
  EXPECT_EQ(Memo->document()->blockCount(), 3);
  EXPECT_EQ(Memo->document()->findBlockByNumber(1).text().left(12).toStdString(), "Rusty Dagger");
  EXPECT_EQ(Memo->document()->lastBlock().text().toStdString(), Total("1 item", 2))
      << "the total of the items listed";
  OnlyMagic->setChecked(false);
  Dump->click();
  EXPECT_EQ(Memo->document()->blockCount(), 4);
  EXPECT_EQ(Memo->document()->lastBlock().text().toStdString(), Total("2 items", 3));
}

TEST_F(TDropsPageTest, ResetEmptiesTheListAndLeavesHeadingAndZeroTotal) {
  Add("Sword", "goblin", 150, false);
  Dump->click();
  Reset->click();
  EXPECT_EQ(Main->Parser().Drops.Count(), 0);
  // No dump click comes between, so the reset itself rewrites the memo.
  EXPECT_EQ(MemoText(), Heading + "\n" + Total("0 items", 0));
  Add("Bronze Key", "orc", 3, true);
  Dump->click();
  EXPECT_EQ(Memo->document()->findBlockByNumber(1).text().left(10).toStdString(), "Bronze Key");
}

} // namespace
} // namespace kelvo::test
