// The Map page in the window: location lines followed in a chat log, and the
// mob search against the mob service on the loopback interface.
#include "ui/MapPage.h"

#include "MobService.h"
#include "UiFixture.h"
#include "platform/linux/CurlHttp.h"
#include "ui/FilePage.h"
#include "ui/MapPicture.h"
#include "zones/MobInfoModule.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <gmock/gmock.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kelvo::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// A picture file of the given size, in the format its name says.
void WritePicture(const std::string& Path, int Width, int Height, Qt::GlobalColor Colour) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  QImage Picture(Width, Height, QImage::Format_RGB32);
  Picture.fill(Colour);
  ASSERT_TRUE(Picture.save(QString::fromStdString(Path))) << Path;
}

// Two maps of Camelot Hills made on Windows (a "\" and other letter case
// than on disk), one of a zone whose picture is no picture.
void WriteMaps(const TTempDir& Dir) {
  WriteFile(Dir / "maps/maps.ini",
            "[Camelot_Hills]\r\nMapCount=2\r\n"
            "Map0_UPPX=6400\r\nMap0_UPPY=6400\r\nMap0_File=Albion\\CAMELOT_HILLS.JPG\r\n"
            "Map0_Desc=Camelot Hills\r\n"
            "Map1_Left=-640\r\nMap1_Top=-896\r\nMap1_UPPX=3200\r\nMap1_UPPY=3200\r\n"
            "Map1_File=mill.bmp\r\nMap1_Desc=The old mill\r\n"
            "[Salisbury_Plains]\r\nMapCount=1\r\nMap0_UPPX=6400\r\nMap0_UPPY=6400\r\n"
            "Map0_File=plains.png\r\nMap0_Desc=Plains\r\n");
  WritePicture(Dir / "maps/albion/camelot_hills.jpg", 1024, 1024, Qt::darkGreen);
  WritePicture(Dir / "maps/mill.bmp", 700, 600, Qt::darkYellow);
  WriteFile(Dir / "maps/plains.png", "not a picture");
}

// Where the view must be scrolled to put picture pixel (X, Y) in its middle.
std::pair<int, int> Centred(const TMapPage& P, int X, int Y) {
  const QScrollBar* H = P.sbxMap->horizontalScrollBar();
  const QScrollBar* V = P.sbxMap->verticalScrollBar();
  return {std::clamp(X - P.sbxMap->viewport()->width() / 2, H->minimum(), H->maximum()),
          std::clamp(Y - P.sbxMap->viewport()->height() / 2, V->minimum(), V->maximum())};
}

std::pair<int, int> Scrolled(const TMapPage& P) {
  return {P.sbxMap->horizontalScrollBar()->value(), P.sbxMap->verticalScrollBar()->value()};
}

class TMapPageTest : public TWindowTest {
protected:
  // A window on the screen (a hidden scroll box has no scroll range),
  // following an empty chat log.
  TMapPage& Follow() {
    TfrmMain& W = Create();
    W.resize(500, 450);
    W.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&W));
    LogName = WriteLog("chat.log", {});
    W.FilePage->cbxFileName->setEditText(QString::fromStdString(LogName));
    W.FilePage->btnTailFile->click();
    return *W.MapPage;
  }
  void Tick(const std::string& Line) {
    AppendFile(LogName, Line + "\r\n");
    Main->tmrCheckTimer();
  }
  std::string LogName;
};

// Whether Colour is near Want: a drawn mark, give or take the edge smoothing.
bool Near(const QColor& Colour, const QColor& Want) {
  return std::abs(Colour.red() - Want.red()) < 40 && std::abs(Colour.green() - Want.green()) < 40 &&
         std::abs(Colour.blue() - Want.blue()) < 40;
}

QColor PictureColour(const TMapPage& P, int X, int Y) {
  return P.imgMap->grab().toImage().pixelColor(X, Y);
}

// What hovering over picture pixel (X, Y) pops up.
std::string ToolTipAt(TMapPage& P, int X, int Y) {
  // A tip fades out after a while: none may be left from before.
  QToolTip::hideText();
  for (int I = 0; I < 250 && QToolTip::isVisible(); ++I)
    QTest::qWait(20);
  const QPoint Pos(X, Y);
  QHelpEvent Hover(QEvent::ToolTip, Pos, P.imgMap->mapToGlobal(Pos));
  QApplication::sendEvent(P.imgMap, &Hover);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
}

TEST_F(TMapPageTest, BeforeAnyReportTheStripHasHintsAndNoWidgetNames) {
  TMapPage& P = Follow();
  EXPECT_EQ(Text(P.lblEast), "-");
  EXPECT_EQ(Text(P.lblSouth), "-");
  EXPECT_EQ(P.edtMobSearch->text().toStdString(), "");
  EXPECT_EQ(P.edtMobSearch->placeholderText().toStdString(), "Mob name, then Enter");
  EXPECT_EQ(P.btnLocHistory->text().toStdString(), "H");
  EXPECT_EQ(P.btnLocHistory->toolTip().toStdString(),
            "List the zones of the mob service; pick one to see its maps");
  EXPECT_EQ(P.Button1->text().toStdString(), "Button1");
  EXPECT_EQ(P.Button1->toolTip().toStdString(),
            "Test: press the game's quickbar key 8 in the background");
}

TEST_F(TMapPageTest, ALocationLineMovesThePictureAndTheLabels) {
  WriteMaps(Dir);
  TMapPage& P = Follow();
  EXPECT_EQ(P.splMap->sizes().at(1), 0) << "no mobs searched yet";
  QSignalSpy Changes(P.cbxMapList, &QComboBox::currentIndexChanged);

  Tick("[19:02:31]  In Camelot Hills: loc=26840,37152,1912 dir=301");
  EXPECT_EQ(Main->CurrentPage(), TfrmMain::pgMap);
  EXPECT_EQ(Text(P.lblEast), "26,840");
  EXPECT_EQ(Text(P.lblSouth), "37,152");
  ASSERT_EQ(P.cbxMapList->count(), 2);
  EXPECT_EQ(P.cbxMapList->currentIndex(), 0);
  EXPECT_EQ(P.cbxMapList->currentText().toStdString(), "Camelot Hills");
  EXPECT_EQ(P.imgMap->pixmap().size(), QSize(1024, 1024));
  EXPECT_EQ(P.Position.CurrentMapFile, "maps/albion/camelot_hills.jpg");
  // 26840 * 100 / 6400 = 419, 37152 * 100 / 6400 = 580.
  EXPECT_GT(P.sbxMap->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(Scrolled(P), Centred(P, 419, 580));
  const qint64 Picture = P.imgMap->pixmap().cacheKey();
  // The marker is drawn there, and tells what it is.
  ASSERT_TRUE(P.imgMap->Marks().Player);
  EXPECT_EQ(P.imgMap->Marks().Player->X, 419);
  EXPECT_TRUE(Near(PictureColour(P, 419 + 9, 580), TMapPicture::MarkerColour));
  EXPECT_TRUE(Near(PictureColour(P, 419 + 30, 580), QColor(Qt::darkGreen)));
  EXPECT_EQ(ToolTipAt(P, 420, 581), "You: 26,840 East, 37,152 South");
  EXPECT_EQ(ToolTipAt(P, 440, 600), "");

  Tick("[19:05:50]  In Camelot Hills: loc=40120,12890,2034 dir=87");
  EXPECT_EQ(Text(P.lblEast), "40,120");
  EXPECT_EQ(Scrolled(P), Centred(P, 626, 201));
  EXPECT_EQ(P.imgMap->pixmap().cacheKey(), Picture) << "the picture was read again";
  EXPECT_EQ(Changes.count(), 0) << "filling the selector ran its change handler";

  // The user picks the mill: it shows the last position.
  P.cbxMapList->setCurrentIndex(1);
  EXPECT_EQ(Changes.count(), 1);
  EXPECT_EQ(P.imgMap->pixmap().size(), QSize(700, 600));
  EXPECT_EQ(Text(P.lblEast), "40,120");
  EXPECT_EQ(Scrolled(P), Centred(P, 40120 / 32 - 640, 12890 / 32 - 896));

  // The next report goes back to the first map, locked or not.
  Main->btnDebugSelect->click();
  Main->btnLock->setChecked(true);
  Tick("[19:06:00]  In Camelot Hills: loc=26840,37152,1912 dir=301");
  EXPECT_EQ(Main->CurrentPage(), TfrmMain::pgDebug);
  EXPECT_EQ(P.cbxMapList->currentIndex(), 0);
  EXPECT_EQ(P.imgMap->pixmap().size(), QSize(1024, 1024));
  Main->btnMapSelect->click();
  EXPECT_EQ(Scrolled(P), Centred(P, 419, 580));

  // A zone without maps: the selector empties, the labels show the
  // position and the picture's place says what is missing.
  Tick("[19:07:00]  In Lyonesse: loc=100,200,1 dir=1");
  EXPECT_EQ(P.cbxMapList->count(), 0);
  EXPECT_EQ(Text(P.lblEast), "100");
  EXPECT_EQ(Text(P.lblSouth), "200");
  EXPECT_TRUE(P.imgMap->pixmap().isNull());
  EXPECT_EQ(Text(P.imgMap), "No map of Lyonesse; add one in maps/maps.ini");
  EXPECT_GT(std::abs(P.imgMap->palette().color(P.imgMap->foregroundRole()).lightness() -
                     P.sbxMap->palette().color(P.sbxMap->backgroundRole()).lightness()),
            120)
      << "the text stands out on the grey";
  EXPECT_GT(P.imgMap->width(), P.imgMap->fontMetrics().horizontalAdvance(P.imgMap->text()));

  // A picture that cannot be read: one line in the debug log, following goes on.
  Tick("[19:08:00]  In Salisbury Plains: loc=100,200,1 dir=1");
  Tick("[19:08:01]  In Salisbury Plains: loc=100,300,1 dir=1");
  EXPECT_TRUE(P.imgMap->pixmap().isNull());
  EXPECT_EQ(Text(P.lblSouth), "300");
  const auto Lines = LogLines();
  EXPECT_EQ(std::count_if(Lines.begin(), Lines.end(),
                          [](const std::string& L) {
                            return L.starts_with("Map picture maps/plains.png cannot be shown: ");
                          }),
            1);
  EXPECT_TRUE(Main->tmrCheck->isActive());
  EXPECT_EQ(Changes.count(), 1);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A server on a free port of 127.0.0.1 answering as kelvo-mobservice does,
// each answer after Delay (cut short when the server stops).
class TMobServer final {
public:
  explicit TMobServer(std::chrono::milliseconds Delay)
      : Delay(Delay), FData(KELVO_SOURCE_DIR "/data/mobservice") {
    AddMobServiceRoutes(FServer, FData);
    FServer.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      Answering = true;
      const auto Until = std::chrono::steady_clock::now() + this->Delay.load();
      while (!FStopping && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Answering = false;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    Port = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    while (!FServer.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~TMobServer() { Stop(); }
  void Stop() {
    if (!FThread.joinable())
      return;
    FStopping = true;
    FServer.stop();
    FThread.join();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port); }
  int Port = 0;
  std::atomic<std::chrono::milliseconds> Delay;
  // True while a request waits for its answer.
  std::atomic<bool> Answering = false;

private:
  TMobServiceData FData;
  httplib::Server FServer;
  std::atomic<bool> FStopping = false;
  std::thread FThread;
};

std::string Cell(const QAbstractItemModel* M, int Row, int Column, const QModelIndex& Parent = {}) {
  return M->index(Row, Column, Parent).data().toString().toLatin1().toStdString();
}

TEST_F(TWindowTest, EnterInTheSearchBoxFillsTheGridFromTheMobService) {
  std::filesystem::copy(KELVO_SOURCE_DIR "/xmldata", Dir / "xmldata");
  WriteMaps(Dir);
  TMobServer Server(std::chrono::milliseconds(150));
  TfrmMain& W = Create("[MobInfo]\nHost=127.0.0.1:" + std::to_string(Server.Port) + "\n");
  TCurlHttp Http;
  TdmdMobInfo Store(Http, SettingsFile());
  TMapPage& P = *W.MapPage;
  P.SetMobInfo(&Store);

  // The window stays alive during the request, as a step of the engine.
  std::vector<bool> BusyDuringRequest;
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    if (Server.Answering)
      BusyDuringRequest.push_back(W.Core().Busy());
  });
  Watch.start(20);
  P.edtMobSearch->clear();
  QTest::keyClicks(P.edtMobSearch, QStringLiteral("gob"));
  EXPECT_EQ(P.grdMobs->model()->rowCount(), 0) << "only Enter searches";
  QTest::keyClicks(P.edtMobSearch, QStringLiteral("lin"));
  QTest::keyClick(P.edtMobSearch, Qt::Key_Return);
  Watch.stop();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_FALSE(BusyDuringRequest.empty());
  EXPECT_THAT(BusyDuringRequest, ::testing::Each(true));
  EXPECT_FALSE(W.Core().Busy());

  EXPECT_EQ(P.edtMobSearch->text().toStdString(), "goblin");
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgMap);
  EXPECT_GT(P.splMap->sizes().at(1), 0);
  const QAbstractItemModel* M = P.grdMobs->model();
  QStringList Titles;
  for (int C = 0; C < M->columnCount(); ++C)
    Titles << M->headerData(C, Qt::Horizontal).toString();
  EXPECT_EQ(Titles.join(QLatin1Char(' ')).toStdString(), "mob_id name typetag mobseen nameandtype");
  ASSERT_EQ(M->rowCount(), 5);
  const QModelIndex Guard = M->index(1, 0);
  EXPECT_EQ(Cell(M, 1, 1), "goblin");
  EXPECT_EQ(Cell(M, 1, 2), "Goblin Chieftain's Guard");
  EXPECT_EQ(Cell(M, 1, 3), "3 sightings");
  EXPECT_EQ(Cell(M, 1, 4), "goblin\t[Goblin Chieftain's Guard]");
  EXPECT_EQ(Cell(M, 0, 4), "goblin") << "no typetag";
  ASSERT_EQ(M->rowCount(Guard), 3);
  EXPECT_EQ(M->rowCount(M->index(0, 0, Guard)), 0);
  EXPECT_EQ(Cell(M, 0, 0, Guard),
            "seen at 23801 East, 53255 South, level 9, in Black Mountains South (zone 2)");
  EXPECT_EQ(M->parent(M->index(2, 0, Guard)), Guard);
  // Several mobs show closed; an opened one shows each sighting across its row.
  EXPECT_FALSE(P.grdMobs->isExpanded(Guard));
  P.grdMobs->expand(Guard);
  for (int Row = 0; Row < 3; ++Row)
    EXPECT_TRUE(P.grdMobs->isFirstColumnSpanned(Row, Guard)) << Row;
  // The found mobs' sightings as data, for whoever marks them on the map.
  ASSERT_NE(P.MobModel->Mob(1), nullptr);
  EXPECT_EQ(P.MobModel->Mob(1)->Nested[0].Values,
            (std::vector<std::string>{"23801", "53255", "9", "2"}));
  EXPECT_EQ(P.MobModel->Mob(5), nullptr);

  // The zone list: picking a zone shows its maps.
  P.btnLocHistory->click();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  ASSERT_EQ(P.cbxMapList->count(), 42);
  EXPECT_EQ(P.cbxMapList->currentIndex(), -1);
  EXPECT_TRUE(std::filesystem::exists(Dir / "cache/zones.xml"));
  // A zone without maps says so, and the zones stay listed.
  P.cbxMapList->setCurrentIndex(P.cbxMapList->findText(QStringLiteral("Avalon Marsh")));
  EXPECT_EQ(P.cbxMapList->count(), 42);
  EXPECT_TRUE(P.imgMap->pixmap().isNull());
  EXPECT_EQ(Text(P.imgMap), "No map of Avalon Marsh; add one in maps/maps.ini");
  P.cbxMapList->setCurrentIndex(P.cbxMapList->findText(QStringLiteral("Camelot Hills")));
  ASSERT_EQ(P.cbxMapList->count(), 2);
  EXPECT_EQ(P.cbxMapList->currentText().toStdString(), "Camelot Hills");
  EXPECT_EQ(P.imgMap->pixmap().size(), QSize(1024, 1024));
  // The goblins seen in Camelot Hills (zone 0) are dots on its map, the
  // Black Mountains' ones are not; the player is in no zone shown.
  const TMapMarks& Marks = P.imgMap->Marks();
  EXPECT_FALSE(Marks.Player);
  EXPECT_EQ(Text(P.lblEast), "-") << "no position reported yet";
  ASSERT_EQ(Marks.Sightings.size(), 5u);
  // 29886 * 100 / 6400 = 466, 45875 * 100 / 6400 = 716.
  EXPECT_EQ(Marks.Sightings[0], (TMapMark{466, 716, "goblin, level 2"}));
  EXPECT_TRUE(Near(PictureColour(P, 466, 716), TMapPicture::DotColour));
  EXPECT_EQ(ToolTipAt(P, 467, 715), "goblin, level 2");
  EXPECT_EQ(ToolTipAt(P, 466, 740), "");

  // A service that is gone: the error names it, the grid keeps the mobs.
  Server.Stop();
  QTest::keyClick(P.edtMobSearch, Qt::Key_Return);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_THAT(Errors[0], HasSubstr("127.0.0.1:" + std::to_string(Server.Port)));
  EXPECT_EQ(M->rowCount(), 5);
  EXPECT_EQ(P.edtMobSearch->text().toStdString(), "goblin");
}

// A search that waits on a slow service shows what it waits for under a busy
// cursor, and Escape, the Cancel button or closing the window end it before
// the service answers; the grid keeps its rows.
TEST_F(TWindowTest, EscapeCancelOrClosingEndAMobSearchAtOnce) {
  std::filesystem::copy(KELVO_SOURCE_DIR "/xmldata", Dir / "xmldata");
  TMobServer Server(std::chrono::milliseconds(0));
  TfrmMain& W = Create("[MobInfo]\nHost=" + Server.Host() + "\nTimeoutSeconds=600\n");
  TCurlHttp Http;
  TdmdMobInfo Store(Http, SettingsFile());
  TMapPage& P = *W.MapPage;
  P.SetMobInfo(&Store);
  W.resize(600, 500);
  W.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
  P.SearchMob("goblin");
  const QAbstractItemModel* M = P.grdMobs->model();
  ASSERT_EQ(M->rowCount(), 5);
  EXPECT_TRUE(P.pnlMobBusy->isHidden());

  Server.Delay = std::chrono::minutes(10);
  const struct {
    const char* What;
    std::function<void()> End;
  } cases[] = {
      {"Escape", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"Cancel", [&P] { QTest::mouseClick(P.btnMobCancel, Qt::LeftButton); }},
      {"closing", [&W] { W.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string Busy;
    bool Shown = false, BusyCursor = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      if (!Server.Answering)
        return;
      Watch.stop();
      Busy = P.lblMobBusy->text().toStdString();
      Shown = P.pnlMobBusy->isVisible();
      BusyCursor = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
      c.End();
    });
    Watch.start(10);
    P.edtMobSearch->setFocus();
    P.edtMobSearch->setText(QStringLiteral("wolf"));
    QTest::keyClick(P.edtMobSearch, Qt::Key_Return);
    Watch.stop();
    EXPECT_TRUE(Server.Answering) << "the search lasted until the service answered";
    EXPECT_EQ(Busy, "Searching mob service " + Server.Host() + "...");
    EXPECT_TRUE(Shown);
    EXPECT_TRUE(BusyCursor);
    EXPECT_TRUE(P.pnlMobBusy->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    ASSERT_EQ(M->rowCount(), 5);
    EXPECT_EQ(Cell(M, 1, 2), "Goblin Chieftain's Guard");
    EXPECT_EQ(LogLines().back(), "Mob search cancelled");
    EXPECT_FALSE(W.Core().Busy());
  }
  EXPECT_FALSE(W.isVisible());
}

} // namespace
} // namespace kelvo::test
