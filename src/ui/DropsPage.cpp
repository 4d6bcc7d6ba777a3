#include "ui/DropsPage.h"

#include "chatparse/ChatParse.h"
#include "common/NumberFormat.h"
#include "ui/ErrorDisplay.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace kelvo {

namespace {
// "%-25s": padded with blanks to 25 characters, never cut.
void AppendPadded(std::string& Line, const std::string& Text) {
  Line += Text;
  if (Text.size() < 25)
    Line.append(25 - Text.size(), ' ');
}
} // namespace

std::string DropHeading() {
  // "Magic" ends where the flag does, over the source column's last blanks.
  std::string Line;
  AppendPadded(Line, "Item");
  Line += ' ';
  Line += "Source";
  Line.resize(50, ' ');
  return Line + "Magic Value";
}

std::string DropTotalLine(int Count, int64_t Total) {
  std::string Line = "Total of " + std::to_string(Count) + (Count == 1 ? " item" : " items") +
                     ", in copper pieces";
  if (Line.size() < 55)
    Line.resize(55, ' ');
  return Line + " " + std::to_string(Total);
}

std::string DropLine(const TDropItem& Item) {
  std::string Line;
  AppendPadded(Line, Item.Name);
  Line += ' ';
  AppendPadded(Line, Item.Source);
  Line += "    "; // the blank, then the flag right-aligned in three
  Line.back() = YesNo(Item.IsMagic)[0];
  Line += ' ';
  Line += std::to_string(Item.Value);
  return Line;
}

struct TDropsPage::TImpl {
  TDAOCChatParser& Parser;
  QPushButton* btnDumpDrops = nullptr;
  QCheckBox* chkOnlyMagic = nullptr;
  QPushButton* btnResetDrops = nullptr;
  QPlainTextEdit* memDrops = nullptr;
};

TDropsPage::TDropsPage(TDAOCChatParser& Parser, QWidget* Parent)
    : QWidget(Parent), FImpl(new TImpl{Parser}) {
  setObjectName(QStringLiteral("DropsPage"));
  auto* Top = new QVBoxLayout(this);
  auto* Row = new QHBoxLayout;
  Row->addWidget(PageTitle(QStringLiteral("Item Drops"), this));
  FImpl->btnDumpDrops = FixedButton("btnDumpDrops", QStringLiteral("DumpList"), 75, 25, this);
  FImpl->btnDumpDrops->setToolTip(QStringLiteral("List the items dropped, picked up and sold"));
  Row->addWidget(FImpl->btnDumpDrops);
  FImpl->chkOnlyMagic = new QCheckBox(QStringLiteral("Only list magic items"), this);
  FImpl->chkOnlyMagic->setObjectName(QStringLiteral("chkOnlyMagic"));
  Row->addWidget(FImpl->chkOnlyMagic);
  Row->addStretch(1);
  FImpl->btnResetDrops =
      FixedButton("btnResetDrops", QStringLiteral("Reset drop list"), 103, 25, this);
  Row->addWidget(FImpl->btnResetDrops);
  Top->addLayout(Row);
  FImpl->memDrops = new QPlainTextEdit(this);
  FImpl->memDrops->setObjectName(QStringLiteral("memDrops"));
  FImpl->memDrops->setFont(FixedPitchFont(13));
  FImpl->memDrops->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FImpl->memDrops->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FImpl->memDrops->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FImpl->memDrops->setPlaceholderText(
      QStringLiteral("Press DumpList to list the items dropped, picked up and sold"));
  Top->addWidget(FImpl->memDrops, 0);

  connect(FImpl->btnDumpDrops, &QPushButton::clicked, this,
          [this] { Guarded([this] { DumpDropList(); }); });
  connect(FImpl->btnResetDrops, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      FImpl->Parser.Drops.Clear();
      DumpDropList();
    });
  });
}

TDropsPage::~TDropsPage() = default;

void TDropsPage::AnchorMemo() {
  // Grows and shrinks with the page from now on.
  if (auto* L = qobject_cast<QVBoxLayout*>(layout()))
    L->setStretchFactor(FImpl->memDrops, 1);
}

void TDropsPage::DumpDropList() {
  const TDropItemList& Drops = FImpl->Parser.Drops;
  const bool OnlyMagic = FImpl->chkOnlyMagic->isChecked();
  QString Text = Latin1(DropHeading());
  int Count = 0;
  int64_t Total = 0;
  for (int I = 0; I < Drops.Count(); ++I) {
    const TDropItem& Item = *Drops.Items(I);
    if (OnlyMagic && !Item.IsMagic)
      continue;
    Text += QLatin1Char('\n') + Latin1(DropLine(Item));
    ++Count;
    Total += Item.Value;
  }
  Text += QLatin1Char('\n') + Latin1(DropTotalLine(Count, Total));
  FImpl->memDrops->setPlainText(Text);
}

} // namespace kelvo
