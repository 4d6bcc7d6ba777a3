#include "UiFixture.h"

#include "chatparse/DropList.h"
#include "ui/DropsPage.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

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
    ASSERT_TRUE(Memo && Dump && Reset && OnlyMagic);
  }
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

TEST_F(TDropsPageTest, LinesHaveFixedColumns) {
  Add("Sword", "goblin", 150, false);
  Add("Rusty Dagger", "*", 12, true);
  Add("Wolf Pelt", "", 0, true);
  Add("Sword of the Great Northern Bear", "goblin", 7, false);
  Dump->click();
  const std::string Sword =
      std::string("Sword") + std::string(20, ' ') + " goblin" + std::string(19, ' ') + "   N 150";
  EXPECT_EQ(Sword.size(), 59u);
  EXPECT_EQ(MemoText(),
            Sword + "\n" + //
                "Rusty Dagger" + std::string(13, ' ') + " *" + std::string(24, ' ') +
                "   Y 12\n" +                                                                  //
                "Wolf Pelt" + std::string(16, ' ') + " " + std::string(25, ' ') + "   Y 0\n" + //
                "Sword of the Great Northern Bear goblin" + std::string(19, ' ') + "   N 7");
}

TEST_F(TDropsPageTest, OnlyMagicFiltersAtTheNextDump) {
  Add("Sword", "goblin", 1, false);
  Add("Rusty Dagger", "goblin", 2, true);
  Dump->click();
  OnlyMagic->setChecked(true);
  EXPECT_EQ(Memo->document()->blockCount(), 2); // nothing happens until DumpList
  Dump->click();
  EXPECT_EQ(MemoText().substr(0, 12), "Rusty Dagger");
  EXPECT_EQ(Memo->document()->blockCount(), 1);
  OnlyMagic->setChecked(false);
  Dump->click();
  EXPECT_EQ(Memo->document()->blockCount(), 2);
}

TEST_F(TDropsPageTest, ResetEmptiesTheListAndTheMemo) {
  Add("Sword", "goblin", 150, false);
  Dump->click();
  Reset->click();
  EXPECT_EQ(Main->Parser().Drops.Count(), 0);
  EXPECT_EQ(MemoText(), "");
  Dump->click();
  EXPECT_EQ(MemoText(), "");
  Add("Bronze Key", "orc", 3, true);
  Dump->click();
  EXPECT_EQ(MemoText().substr(0, 10), "Bronze Key");
}

} // namespace
} // namespace kelvo::test
