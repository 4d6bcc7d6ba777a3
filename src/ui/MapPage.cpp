#include "ui/MapPage.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvo {

TMapPage::TMapPage(QWidget* Parent) : QWidget(Parent) {
  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(0, 0, 0, 0);
  Top->setSpacing(0);

  auto* Strip = new QWidget(this);
  auto* Row = new QHBoxLayout(Strip);
  Row->setContentsMargins(4, 2, 4, 2);
  auto* Search = new QVBoxLayout;
  Search->setSpacing(0);
  Search->addWidget(new QLabel(QStringLiteral("Search for a MOB named"), Strip));
  edtMobSearch = new QLineEdit(QStringLiteral("edtMobSearch"), Strip);
  Search->addWidget(edtMobSearch);
  Row->addLayout(Search);
  Button1 = new QPushButton(QStringLiteral("Button1"), Strip);
  Row->addWidget(Button1, 0, Qt::AlignBottom);
  cbxMapList = new QComboBox(Strip);
  cbxMapList->setEditable(false);
  cbxMapList->setMinimumWidth(140);
  Row->addWidget(cbxMapList, 0, Qt::AlignBottom);
  btnLocHistory = new QPushButton(QStringLiteral("H"), Strip);
  btnLocHistory->setFixedWidth(24);
  Row->addWidget(btnLocHistory, 0, Qt::AlignBottom);
  Row->addStretch(1);
  auto* Position = new QGridLayout;
  Position->setVerticalSpacing(0);
  lblEast = new QLabel(QStringLiteral("lblEast"), Strip);
  lblSouth = new QLabel(QStringLiteral("lblSouth"), Strip);
  for (QLabel* L : {lblEast, lblSouth})
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Position->addWidget(lblEast, 0, 0);
  Position->addWidget(new QLabel(QStringLiteral("East"), Strip), 0, 1);
  Position->addWidget(lblSouth, 1, 0);
  Position->addWidget(new QLabel(QStringLiteral("South"), Strip), 1, 1);
  Row->addLayout(Position);
  Top->addWidget(Strip);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  Line->setFixedHeight(1);
  Line->setStyleSheet(QStringLiteral("background-color: gray;"));
  Top->addWidget(Line);

  sbxMap = new QScrollArea(this);
  sbxMap->setFrameShape(QFrame::NoFrame);
  sbxMap->setBackgroundRole(QPalette::Dark);
  auto* Holder = new QWidget;
  auto* Stack = new QVBoxLayout(Holder);
  Stack->setContentsMargins(0, 0, 0, 0);
  imgMap = new QLabel(Holder);
  imgMap->setFixedSize(105, 105);
  Stack->addWidget(imgMap, 0, Qt::AlignLeft | Qt::AlignTop);
  grdMobs = new QTableWidget(Holder);
  grdMobs->horizontalHeader()->setStretchLastSection(true);
  Stack->addWidget(grdMobs, 1);
  sbxMap->setWidget(Holder);
  sbxMap->setWidgetResizable(true);
  Top->addWidget(sbxMap, 1);
}

} // namespace kelvo
