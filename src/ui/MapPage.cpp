#include "ui/MapPage.h"

#include "common/KelvoError.h"
#include "ui/ErrorDisplay.h"
#include "ui/EventPump.h"
#include "ui/MapPicture.h"
#include "ui/Widgets.h"
#include "zones/MobInfoModule.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

TMapPage::TMapPage(TZoneMapList& ZoneMaps, QWidget* Parent)
    : QWidget(Parent), Position(ZoneMaps, *this) {
  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(0, 0, 0, 0);
  Top->setSpacing(0);
  CreateStrip();
  CreateBusyStrip();

  splMap = new QSplitter(Qt::Vertical, this);
  sbxMap = new QScrollArea(splMap);
  sbxMap->setFrameShape(QFrame::NoFrame);
  sbxMap->setBackgroundRole(QPalette::Dark);
  // The picture at its natural size, at the scroll box's origin.
  imgMap = new TMapPicture;
  imgMap->resize(0, 0);
  sbxMap->setWidget(imgMap);
  sbxMap->setWidgetResizable(false);
  sbxMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  splMap->addWidget(sbxMap);
  CreateMobGrid();
  splMap->addWidget(grdMobs);
  splMap->setStretchFactor(0, 1);
  splMap->setCollapsible(0, false);
  splMap->setSizes({1, 0});
  Top->addWidget(splMap, 1);

  connect(cbxMapList, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { cbxMapListChange(); }); });
  connect(btnLocHistory, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnLocHistoryClick(); }); });
  edtMobSearch->installEventFilter(this);
}

void TMapPage::CreateStrip() {
  auto* Strip = new QWidget(this);
  auto* Row = new QHBoxLayout(Strip);
  Row->setContentsMargins(4, 2, 4, 2);
  auto* Search = new QVBoxLayout;
  Search->setSpacing(0);
  Search->addWidget(new QLabel(QStringLiteral("Search for a MOB named"), Strip));
  edtMobSearch = new QLineEdit(Strip);
  edtMobSearch->setPlaceholderText(QStringLiteral("Mob name, then Enter"));
  Search->addWidget(edtMobSearch);
  Row->addLayout(Search);
  Button1 = new QPushButton(QStringLiteral("Button1"), Strip);
  Button1->setToolTip(QStringLiteral("Test: press the game's quickbar key 8 in the background"));
  Row->addWidget(Button1, 0, Qt::AlignBottom);
  cbxMapList = new QComboBox(Strip);
  cbxMapList->setEditable(false);
  cbxMapList->setMinimumWidth(140);
  cbxMapList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Row->addWidget(cbxMapList, 0, Qt::AlignBottom);
  btnLocHistory = new QPushButton(QStringLiteral("H"), Strip);
  btnLocHistory->setFixedWidth(24);
  btnLocHistory->setToolTip(
      QStringLiteral("List the zones of the mob service; pick one to see its maps"));
  Row->addWidget(btnLocHistory, 0, Qt::AlignBottom);
  Row->addStretch(1);
  auto* Coordinates = new QGridLayout;
  Coordinates->setVerticalSpacing(0);
  // "-" until the first location report.
  lblEast = new QLabel(QStringLiteral("-"), Strip);
  lblEast->setObjectName(QStringLiteral("lblEast"));
  lblSouth = new QLabel(QStringLiteral("-"), Strip);
  lblSouth->setObjectName(QStringLiteral("lblSouth"));
  for (QLabel* L : {lblEast, lblSouth})
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Coordinates->addWidget(lblEast, 0, 0);
  Coordinates->addWidget(new QLabel(QStringLiteral("East"), Strip), 0, 1);
  Coordinates->addWidget(lblSouth, 1, 0);
  Coordinates->addWidget(new QLabel(QStringLiteral("South"), Strip), 1, 1);
  Row->addLayout(Coordinates);
  layout()->addWidget(Strip);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  Line->setFixedHeight(1);
  Line->setStyleSheet(QStringLiteral("background-color: gray;"));
  layout()->addWidget(Line);
}

void TMapPage::CreateBusyStrip() {
  pnlMobBusy = new QWidget(this);
  auto* Row = new QHBoxLayout(pnlMobBusy);
  Row->setContentsMargins(4, 2, 4, 2);
  lblMobBusy = new QLabel(pnlMobBusy);
  lblMobBusy->setObjectName(QStringLiteral("lblMobBusy"));
  Row->addWidget(lblMobBusy, 1);
  btnMobCancel = new QPushButton(QStringLiteral("Cancel"), pnlMobBusy);
  Row->addWidget(btnMobCancel);
  pnlMobBusy->hide();
  layout()->addWidget(pnlMobBusy);
  connect(btnMobCancel, &QPushButton::clicked, this, [this] { CancelMobRequest(); });
}

void TMapPage::CreateMobGrid() {
  grdMobs = new QTreeView(splMap);
  grdMobs->setObjectName(QStringLiteral("grdMobs"));
  MobModel = new TMobGridModel(grdMobs);
  grdMobs->setModel(MobModel);
  grdMobs->setRootIsDecorated(true);
  // Rows of one height: the view places them without measuring each one.
  grdMobs->setUniformRowHeights(true);
  grdMobs->setAlternatingRowColors(true);
  grdMobs->header()->setStretchLastSection(true);
  // A sighting's text spans the row; only the rows of an opened mob are
  // marked so, since marking one lays the view out again.
  connect(grdMobs, &QTreeView::expanded, this, [this](const QModelIndex& Mob) {
    for (int Row = 0; Row < MobModel->rowCount(Mob); ++Row)
      grdMobs->setFirstColumnSpanned(Row, Mob, true);
  });
  // As wide as each field within reason.
  const TMobTable Mobs = MakeMobsTable();
  const int Char = grdMobs->fontMetrics().averageCharWidth();
  for (int I = 0; I < static_cast<int>(Mobs.Fields().size()); ++I)
    grdMobs->setColumnWidth(
        I, Char * static_cast<int>(std::clamp<size_t>(Mobs.Fields()[I].Width, 6, 24)) + 16);
  grdMobs->setColumnWidth(static_cast<int>(Mobs.Fields().size()), Char * 12);
}

// ---- TMapDisplay ----

void TMapPage::SetMapList(const std::vector<std::string>& Entries) {
  // Filled by the program, not picked by the user: no change handler.
  const QSignalBlocker Quiet(cbxMapList);
  cbxMapList->clear();
  for (const std::string& E : Entries)
    cbxMapList->addItem(Latin1(E));
  cbxMapList->setCurrentIndex(-1);
}

void TMapPage::SelectMapEntry(int Index) {
  const QSignalBlocker Quiet(cbxMapList);
  cbxMapList->setCurrentIndex(Index);
}

int TMapPage::SelectedMapEntry() const {
  return cbxMapList->currentIndex();
}

void TMapPage::ShowPosition(const std::string& East, const std::string& South) {
  lblEast->setText(Latin1(East));
  lblSouth->setText(Latin1(South));
}

void TMapPage::RemovePicture() {
  imgMap->clear();
  imgMap->SetMarks({});
  imgMap->resize(0, 0);
}

void TMapPage::ShowNoMap(const std::string& Text) {
  RemovePicture();
  // Apart from the scroll box's edge; a picture is drawn without a margin,
  // so that its marks fall on their pixels.
  imgMap->setMargin(8);
  // Black or white, whichever stands out on the scroll box's grey.
  QPalette Pal = imgMap->palette();
  Pal.setColor(QPalette::WindowText,
               sbxMap->palette().color(QPalette::Dark).lightness() > 128 ? Qt::black : Qt::white);
  imgMap->setPalette(Pal);
  // Not the light role Qt would pick against the dark background role.
  imgMap->setForegroundRole(QPalette::WindowText);
  imgMap->setText(Latin1(Text));
  imgMap->resize(imgMap->sizeHint());
}

void TMapPage::ShowMarks(const TMapMarks& Marks) {
  imgMap->SetMarks(Marks);
}

std::string TMapPage::LoadPicture(const std::string& Path) {
  // Whatever the name says, the content decides: any format Qt reads.
  QImageReader Reader(FileNameText(Path));
  Reader.setDecideFormatFromContent(true);
  const QImage Picture = Reader.read();
  if (Picture.isNull()) {
    RemovePicture();
    const std::string Reason = Reader.errorString().toLatin1().toStdString();
    return Reason.empty() ? "not a picture" : Reason;
  }
  imgMap->setMargin(0);
  imgMap->setPixmap(QPixmap::fromImage(Picture));
  imgMap->resize(Picture.size());
  return "";
}

int TMapPage::ViewWidth() const {
  return sbxMap->viewport()->width();
}

int TMapPage::ViewHeight() const {
  return sbxMap->viewport()->height();
}

void TMapPage::ScrollTo(int32_t X, int32_t Y) {
  FPendingCentre.emplace(int64_t{X} + ViewWidth() / 2, int64_t{Y} + ViewHeight() / 2);
  if (isVisible())
    ApplyScroll();
}

void TMapPage::ApplyScroll() {
  if (!FPendingCentre)
    return;
  const auto [X, Y] = *FPendingCentre;
  FPendingCentre.reset();
  // Clamped here: the scroll bars take an int.
  for (auto [Bar, Value] : {std::pair{sbxMap->horizontalScrollBar(), X - ViewWidth() / 2},
                            std::pair{sbxMap->verticalScrollBar(), Y - ViewHeight() / 2}})
    Bar->setValue(static_cast<int>(std::clamp<int64_t>(Value, Bar->minimum(), Bar->maximum())));
}

void TMapPage::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // A report while another page was shown: the scroll box has its size and
  // range only now.
  ApplyScroll();
}

// ---- The mob search ----

TdmdMobInfo& TMapPage::MobInfo() const {
  if (!FMobInfo)
    throw KelvoError("The mob information store is not ready yet");
  return *FMobInfo;
}

void TMapPage::SetMobInfo(TdmdMobInfo* Store) {
  FMobInfo = Store;
  if (Store)
    Store->OnWait = [this](const std::function<bool()>& Finished) { WaitForMobService(Finished); };
}

void TMapPage::CancelMobRequest() {
  if (FMobInfo)
    FMobInfo->Cancel();
}

void TMapPage::WaitForMobService(const std::function<bool()>& Finished) {
  lblMobBusy->setText(QStringLiteral("Searching mob service %1...").arg(Latin1(MobInfo().Host)));
  pnlMobBusy->show();
  // The pointer with a spinner, not an hourglass: Cancel can still be clicked.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  struct TRestore {
    QWidget* Strip;
    ~TRestore() {
      QApplication::restoreOverrideCursor();
      Strip->hide();
    }
  } const Restore{pnlMobBusy};
  TEventLoopWait::Wait(Finished, [this](QObject* Receiver, QEvent* Event) {
    const bool Key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease;
    if (Key && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
      if (Event->type() == QEvent::KeyPress)
        CancelMobRequest();
      return TInputFate::Drop;
    }
    // A click reaches the window first, which hands it to the widget under
    // the cursor: only the Cancel button takes it now.
    if (!Key && (Receiver == btnMobCancel || Receiver->isWindowType()))
      return TInputFate::Deliver;
    return TInputFate::Hold;
  });
}

void TMapPage::RunRequest(const std::function<void()>& Step) {
  if (RunBusy)
    RunBusy(Step);
  else
    Step();
}

void TMapPage::btnLocHistoryClick() {
  TdmdMobInfo& Store = MobInfo();
  try {
    RunRequest([&Store] {
      Store.SetCacheDir(Store.CacheDir);
      Store.FetchRealms();
      Store.FetchZones();
    });
  } catch (const TMobCancelled& E) {
    // Realms fetched before the cancel stay; the selector is left as it was.
    if (Position.Log)
      Position.Log(E.what());
    return;
  }
  std::vector<std::string> Names;
  for (size_t Row = 0; Row < Store.dsZones.RecordCount(); ++Row)
    Names.push_back(Store.dsZones.Value(Row, "name"));
  Position.ShowZoneList(Names);
  // Sightings name their zones by the table just fetched.
  ShowSightings();
}

void TMapPage::edtMobSearchKeyPress(char& Key) {
  if (Key != '\r')
    return;
  Key = 0;
  SearchMob(edtMobSearch->text().toLatin1().toStdString());
}

bool TMapPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != edtMobSearch || Event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(Watched, Event);
  const auto* K = static_cast<QKeyEvent*>(Event);
  char Key = 0;
  if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter)
    Key = '\r';
  else if (K->text().size() == 1 && K->text()[0].unicode() < 256)
    Key = static_cast<char>(K->text()[0].unicode());
  if (Key == 0)
    return false;
  Guarded([&] { edtMobSearchKeyPress(Key); });
  // A key the handler took, also by a search that failed, is not typed.
  return Key == 0;
}

void TMapPage::SearchMob(const std::string& Name) {
  edtMobSearch->setText(Latin1(Name));
  if (Position.ShowPage)
    Position.ShowPage();
  TdmdMobInfo& Store = MobInfo();
  // A cache file that cannot be written fails after the table took the new
  // rows: the grid shows what the table holds either way.
  try {
    RunRequest([&] { Store.SearchMobs(Name); });
  } catch (const TMobCancelled& E) {
    // The grid keeps the rows it shows.
    if (Position.Log)
      Position.Log(E.what());
    return;
  } catch (...) {
    ShowMobs();
    throw;
  }
  ShowMobs();
}

void TMapPage::ShowMobs() {
  MobModel->Show(&MobInfo());
  if (MobModel->rowCount() == 1)
    grdMobs->expand(MobModel->index(0, 0));
  const QList<int> Sizes = splMap->sizes();
  if (Sizes.size() == 2 && Sizes[1] == 0) {
    const int Height = std::max(splMap->height(), 200);
    splMap->setSizes({Height * 3 / 5, Height - Height * 3 / 5});
  }
  ShowSightings();
}

void TMapPage::ShowSightings() {
  Position.SetSightings(FoundSightings(MobInfo()));
}

} // namespace kelvo
