/*
 * Drives the main window as a user would, by naming a log, pressing buttons and letting the log
 * grow, and then reads the labels, the debug log, the saved settings, the keys sent and the errors
 * reported. Create builds the window, from a settings text if one is given and otherwise from
 * whatever settings file is there. Main holds that window, so a test that needs another one resets
 * Main first. Ticks are run by calling tmrCheckTimer, so no test waits for the timer while a log
 * is followed.
 */
#include "TestLocale.h"
#include "UiFixture.h"

#include "ui/CombatPage.h"
#include "ui/FilePage.h"
#include "ui/LogSearch.h"
#include "ui/MapPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <map>
#include <string>
#include <vector>

namespace kelvo::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An environment variable for the life of a test.
class TScopedEnv {
public:
  TScopedEnv(const char* Name, const std::string& Value) : FName(Name) {
    // The old value is copied before setenv runs, because the memory getenv points to may change
    // with the next change of the environment.
    if (const char* Old = std::getenv(Name))
      FOld = Old;
    setenv(Name, Value.c_str(), 1);
  }
  ~TScopedEnv() {
    // A variable that did not exist is removed again. Leaving it empty would not be the same,
    // since a program can tell empty from unset.
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* FName;
  std::optional<std::string> FOld;
};

// WINEPREFIX for the life of a test, with a home folder of the test's that
// holds no launcher, so that the player's own logs are not found.
class TScopedWinePrefix {
public:
  explicit TScopedWinePrefix(const std::string& Prefix, const std::string& Home = "/nonexistent")
      : FPrefix("WINEPREFIX", Prefix), FHome("HOME", Home) {}

private:
  TScopedEnv FPrefix, FHome;
};

// Waits for the window's search for chat logs to end.
bool SearchEnded(TfrmMain& W) {
  // The wait keeps running events, so what the search posts to the window can arrive. After ten
  // seconds it gives up and returns false, which the callers turn into a failed test.
  return QTest::qWaitFor([&] { return !W.LogSearch->Running(); }, 10000);
}

TEST_F(TWindowTest, StartsOnTheFilePageWithNothingOpen) {
  // Set before Create, because the search for logs begins with the window and would otherwise look
  // through the real home folder.
  const TScopedWinePrefix Prefix(Dir / "no-such-prefix");
  TfrmMain& W = Create();
  EXPECT_EQ(W.windowTitle().toStdString(), "Kelvo - DAoC Chat Log Parser");
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgFile);
  EXPECT_TRUE(W.btnFileSelect->isChecked());
  EXPECT_FALSE(W.btnLock->isChecked());
  EXPECT_FALSE(W.tmrCheck->isActive());
  EXPECT_EQ(W.nbkMain->count(), 7);
  EXPECT_EQ(W.nbkMain->widget(0)->windowTitle().toStdString(), "AttackStats");
  EXPECT_EQ(Text(W.FilePage->lblVersion), "Version " + TfrmMain::GetVersionText());
  for (const QLabel* L : {W.FilePage->lblFullFileName, W.FilePage->lblFilePos,
                          W.FilePage->lblPollFileName, W.FilePage->lblFileSize})
    EXPECT_EQ(Text(L), "");
  // No recent file and no chat log under Wine: nothing to offer.
  EXPECT_EQ(W.FilePage->cbxFileName->currentText().toStdString(), "");
  // No settings file: the profile "Default" is described in the debug log.
  EXPECT_THAT(LogLines(), Contains("Style Profile: Default"));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TWindowTest, WithoutARecentFileTheNewestFoundLogIsOffered) {
  const std::string Log = Dir / "prefix/drive_c/Mythic/Camelot/chat.log";
  const std::string Bottled = Dir / "home/.local/share/bottles/bottles/My Game/drive_c/chat.log";
  WriteFile(Log, "");
  WriteFile(Bottled, "12345");
  // One file is made an hour older than the other, so which is newest does not depend on how
  // finely the file system keeps time.
  std::filesystem::last_write_time(Log, std::filesystem::last_write_time(Bottled) -
                                            std::chrono::hours(1));
  {
    const TScopedWinePrefix Prefix(Dir / "prefix", Dir / "home");
    TfrmMain& W = Create();
    // The window does not wait for the search.
    EXPECT_EQ(W.FilePage->FileName(), "");
    ASSERT_TRUE(SearchEnded(W));
    EXPECT_EQ(W.FilePage->FileName(), Bottled);
    const QComboBox* Box = W.FilePage->cbxFileName;
    ASSERT_EQ(Box->count(), 2);
    // Reads through the model, because the list has several columns and itemText gives the text of
    // only one.
    const auto Cell = [&](int Row, int Column) {
      return Box->model()->index(Row, Column).data().toString().toStdString();
    };
    EXPECT_EQ(Cell(0, TFilePage::colFile), Bottled);
    EXPECT_EQ(Cell(0, TFilePage::colLauncher), "bottles");
    EXPECT_EQ(Cell(0, TFilePage::colPrefix), Dir / "home/.local/share/bottles/bottles/My Game");
    // The file was written with "12345", hence five bytes.
    EXPECT_EQ(Cell(0, TFilePage::colSize), "5 bytes");
    EXPECT_EQ(Cell(1, TFilePage::colFile), Log);
    EXPECT_EQ(Cell(1, TFilePage::colLauncher), "wine");
    // The date is that of the test run, so only its form can be checked.
    EXPECT_THAT(Cell(1, TFilePage::colWritten),
                ::testing::MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9] .*"));
    // Found logs are offered, not remembered.
    EXPECT_TRUE(W.FilePage->RecentFiles().empty());
    // The page says how the game would be started again for the chosen log.
    EXPECT_EQ(Text(W.FilePage->lblRelaunch), "Relaunch runs: bottles-cli run -b 'My Game' -e '" +
                                                 Dir / "home/.local/share/" +
                                                 "bottles/bottles/My Game/drive_c/camelot.exe'");
    // Choosing the other log changes the command with it: the game is looked for in the folder of
    // the log, and the launcher is the one that log was found under.
    W.FilePage->SetFileName(Log);
    EXPECT_EQ(Text(W.FilePage->lblRelaunch),
              "Relaunch runs: wine " + Dir / "prefix/drive_c/Mythic/Camelot/camelot.exe");
  }
  // The settings' prefix holds over the environment's; a recent file over
  // both, and stays first in the list, which keeps the found ones after it.
  Main.reset();
  // This folder holds no log, so whatever is found now must come from the prefix in the settings.
  const TScopedWinePrefix Prefix(Dir / "elsewhere");
  TfrmMain& W = Create("[Wine]\nPrefix=" + Dir / "prefix" + "\nCommand=/opt/wine/bin/wine\n");
  ASSERT_TRUE(SearchEnded(W));
  EXPECT_EQ(W.FilePage->FileName(), Log);
  EXPECT_EQ(Text(W.FilePage->lblRelaunch), "Relaunch runs: /opt/wine/bin/wine " +
                                               Dir / "prefix/drive_c/Mythic/Camelot/camelot.exe");
  Main.reset();
  TfrmMain& R =
      Create("[Wine]\nPrefix=" + Dir / "prefix" + "\n[FileName]\nMRUCount=1\nMRU0=/logs/old.log\n");
  ASSERT_TRUE(SearchEnded(R));
  EXPECT_EQ(R.FilePage->FileName(), "/logs/old.log");
  ASSERT_EQ(R.FilePage->cbxFileName->count(), 2);
  EXPECT_EQ(R.FilePage->cbxFileName->itemText(1).toStdString(), Log);
  // The box lists two names but only one is a recent file, so a log that was merely found is not
  // saved as if it had been opened.
  EXPECT_EQ(R.FilePage->RecentFiles(), std::vector<std::string>{"/logs/old.log"});
}

TEST_F(TWindowTest, AWindowClosedWhileTheSearchRunsIsNotTouchedByIt) {
  // Twenty folders give the search something to do, so that it can still be running when its
  // window goes.
  for (int I = 0; I < 20; ++I)
    WriteFile(Dir / ("home/Games/g" + std::to_string(I) + "/drive_c/a/b/chat.log"), "");
  const TScopedWinePrefix Prefix(Dir / "none", Dir / "home");
  for (int I = 0; I < 5; ++I) {
    Create();
    // The window is destroyed before any event has run, so nothing its search found can have been
    // delivered yet.
    Main.reset();
  }
  // The searches end after their windows; what they post is dropped.
  QTest::qWait(300);
  TfrmMain& W = Create();
  ASSERT_TRUE(SearchEnded(W));
  // Exactly twenty: the results of the five earlier searches were not added to the new window's
  // list.
  EXPECT_EQ(W.FilePage->cbxFileName->count(), 20);
}

TEST_F(TWindowTest, PageButtonsReleaseTheLockAndTheLockStopsJumps) {
  TfrmMain& W = Create();
  W.btnLock->click();
  ASSERT_TRUE(W.btnLock->isChecked());
  // This is a jump asked for by the program, not by a button, and the lock makes it do nothing.
  W.Core().ShowPage(TfrmMain::pgMap);
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgFile);
  EXPECT_FALSE(W.btnMapSelect->isChecked());
  // A page button pressed by the user wins over the lock and opens it as well.
  W.btnDebugSelect->click();
  EXPECT_FALSE(W.btnLock->isChecked());
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgDebug);
  EXPECT_TRUE(W.btnDebugSelect->isChecked());
  EXPECT_FALSE(W.btnFileSelect->isChecked());
  // The Chat page has no button: the one down stays down.
  W.Core().ShowPage(TfrmMain::pgChat);
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgChat);
  EXPECT_TRUE(W.btnDebugSelect->isChecked());
}

// The month name follows the locale and shows as itself on the Debug page,
// beside the game's own Latin-1 text.
TEST_F(TWindowTest, SessionLinesShowTheLocalesMonthName) {
  const struct {
    const char* Locale;
    QString Month;
  } Cases[] = {{"de_DE.UTF-8", QStringLiteral("M\u00e4r")},
               {"ru_RU.UTF-8", QStringLiteral("\u043c\u0430\u0440")}};
  // The locales are built for the test. Where that cannot be done the test is skipped with the
  // reason, since a missing locale says nothing about the window.
  for (const auto& C : Cases)
    if (const std::string Why = TTestLocales::Build(C.Locale); !Why.empty())
      GTEST_SKIP() << Why;
  // Tells the C library where to look for the locales just built, so it has to come before
  // setlocale.
  setenv("LOCPATH", TTestLocales::Folder().c_str(), 1);
  TfrmMain& W = Create();
  const std::string Log = WriteLog("chat.log", {"*** Chat Log Opened: Sun Mar 01 19:02:11 2026",
                                                "[19:02:14] (Region) You have entered \xC9t\xE9.",
                                                "*** Chat Log Closed: Sun Mar 01 19:05:00 2026"});
  for (const auto& C : Cases) {
    ASSERT_NE(std::setlocale(LC_TIME, C.Locale), nullptr);
    // Called for its effect: lines held back while the Debug page is hidden go into the box first,
    // so that the clear takes them away too and they cannot turn up among the next locale's lines.
    W.DebugLogText();
    W.memLog->clear();
    W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    W.FilePage->btnParseAll->click();
    const QStringList Lines = W.DebugLogText().split(QLatin1Char('\n'));
    EXPECT_TRUE(Lines.contains(QStringLiteral("Session started: 01 ") + C.Month +
                               QStringLiteral(" @ 19:02")))
        << C.Locale << ": " << W.DebugLogText().toStdString();
    EXPECT_TRUE(
        Lines.contains(QStringLiteral("Session ended: 01 ") + C.Month + QStringLiteral(" @ 19:05")))
        << C.Locale;
    EXPECT_TRUE(Lines.contains(QStringLiteral("(Region) You have entered \u00c9t\u00e9")))
        << C.Locale;
  }
  // The locale and the environment belong to the whole process, so both are put back for the tests
  // that follow.
  std::setlocale(LC_TIME, "C");
  unsetenv("LOCPATH");
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(TWindowTest, RegionLocationAndSessionLinesAreLogged) {
  TfrmMain& W = Create();
  const std::string Log =
      WriteLog("chat.log", {"*** Chat Log Opened: Sun Jan 15 19:02:11 2006",
                            "[19:02:12] (Region) You have left Camelot Hills.",
                            "[19:02:13] (Region) You have left Camelot Hills.",
                            "[19:02:14] (Region) You have entered Camelot Hills.",
                            "[19:02:15]  In Camelot Hills: loc=512,768,1 heading=100"});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnParseAll->click();
  const auto Lines = LogLines();
  EXPECT_THAT(Lines, Contains(StartsWith("Session started: 15 ")));
  EXPECT_THAT(Lines, Contains("(Region) You have left a zone"));
  EXPECT_THAT(Lines, Contains("(Region) You have left "));
  EXPECT_THAT(Lines, Contains("(Region) You have entered Camelot Hills"));
  // The first number is shown as East and the second as South; the third and the heading are left
  // out of the line.
  EXPECT_THAT(Lines, Contains("Location: 512 East  768 South"));
  // During the parse no page jumps.
  EXPECT_EQ(W.CurrentPage(), TfrmMain::pgFile);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(TWindowTest, ParseAllOfAnEmptyFile) {
  TfrmMain& W = Create();
  const std::string Log = WriteLog("empty.log", {});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnParseAll->click();
  EXPECT_EQ(Text(W.FilePage->lblFilePos), "0");
  EXPECT_EQ(Text(W.FilePage->lblFullFileName), Log);
  EXPECT_THAT(LogLines().back(), StartsWith("Total time: "));
  EXPECT_FALSE(W.Core().ParsingEntireFile);
  // A file with nothing in it still counts as opened, so its name goes to the top of the recent
  // files.
  EXPECT_EQ(W.FilePage->cbxFileName->itemText(0).toStdString(), Log);
}

TEST_F(TWindowTest, AnEmptyFileNameSaysWhatToDoUnderTheNameBox) {
  TfrmMain& W = Create();
  // Both buttons must refuse an empty name in the same way.
  for (QToolButton* B : {W.FilePage->btnParseAll, W.FilePage->btnTailFile}) {
    W.FilePage->cbxFileName->setEditText(QString());
    B->click();
    EXPECT_EQ(W.FilePage->lblStatus->text().toStdString(),
              "Enter or browse for the game's chat.log first");
    EXPECT_FALSE(W.FilePage->lblStatus->isHidden());
    // The click itself would put this button down, so the refusal has to raise it again; otherwise
    // it would look as if a log were being followed.
    EXPECT_FALSE(W.FilePage->btnTailFile->isChecked());
    EXPECT_TRUE(Errors.empty());
    // Typing a name takes the word away.
    W.FilePage->cbxFileName->setEditText(QStringLiteral("chat.log"));
    EXPECT_TRUE(W.FilePage->lblStatus->isHidden());
  }
}

TEST_F(TWindowTest, TheDebugLogKeepsItsNewestLines) {
  TfrmMain& W = Create();
  for (int I = 0; I < TfrmMain::MaxLogLines + 100; ++I)
    W.Log("line " + std::to_string(I));
  // The box gets its lines only when the Debug page is shown or the text is asked for, so the text
  // is asked for before the blocks are counted.
  W.DebugLogText();
  EXPECT_EQ(W.memLog->blockCount(), TfrmMain::MaxLogLines);
  // Counting began at 0, so the last of MaxLogLines + 100 lines bears the number MaxLogLines + 99.
  EXPECT_EQ(LogLines().back(), "line " + std::to_string(TfrmMain::MaxLogLines + 99));
}

TEST_F(TWindowTest, TheDebugLogLaysOutItsLinesOnlyWhenItsPageIsShown) {
  TfrmMain& W = Create();
  W.SelectPage(TMainView::pgCombat);
  W.memLog->clear();
  for (int I = 0; I < TfrmMain::MaxLogLines + 10; ++I)
    W.Log("held " + std::to_string(I));
  // The box is read directly on purpose, as DebugLogText would bring the held lines in.
  EXPECT_TRUE(W.memLog->toPlainText().isEmpty());
  W.SelectPage(TMainView::pgDebug);
  EXPECT_EQ(W.memLog->blockCount(), TfrmMain::MaxLogLines);
  // Ten lines more than the limit were logged, so the oldest ten, "held 0" to "held 9", are gone.
  // The limit thus holds for the waiting lines too.
  EXPECT_EQ(W.memLog->document()->firstBlock().text().toStdString(), "held 10");
  // While the page shows, a line goes on at once, after the held ones.
  W.Log("shown");
  EXPECT_EQ(W.memLog->document()->lastBlock().text().toStdString(), "shown");
}

TEST_F(TWindowTest, ParseAllOfAMissingFileShowsTheErrorAndEndsTheParse) {
  TfrmMain& W = Create();
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Dir / "nothing.log"));
  W.FilePage->btnParseAll->click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_THAT(Errors[0], HasSubstr("nothing.log"));
  // The flag must fall on the way out through an error as well. If it stayed set, the window would
  // go on as if in the middle of a parse, during which no page jumps.
  EXPECT_FALSE(W.Core().ParsingEntireFile);
}

TEST_F(TWindowTest, FollowThatCannotStartSaysSoAndLeavesTheButtonUp) {
  const struct {
    std::string Name;
    // Two ways to fail: a file that does not exist, and a folder, for which the system's own
    // message is expected.
    std::string Error;
  } Cases[] = {{Dir / "nothing.log", "nothing.log"}, {Dir.Path().string(), "Is a directory"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case gets a new window and an empty list of errors, so that nothing from the first can
    // satisfy the second.
    Main.reset();
    Errors.clear();
    TfrmMain& W = Create();
    W.FilePage->cbxFileName->setEditText(QString::fromStdString(C.Name));
    W.FilePage->btnTailFile->click();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_THAT(Errors[0], HasSubstr(C.Error));
    EXPECT_FALSE(W.tmrCheck->isActive());
    EXPECT_FALSE(W.FilePage->btnTailFile->isChecked());
  }
}

TEST_F(TWindowTest, FollowReadsOnlyNewLinesAndSurvivesTruncation) {
  TfrmMain& W = Create();
  // This line is in the file before following begins, so it must not show up later.
  const std::string Log = WriteLog("chat.log", {"[10:00:00] (Region) You have entered Old Zone."});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnTailFile->click();
  ASSERT_TRUE(W.tmrCheck->isActive());
  EXPECT_EQ(Text(W.FilePage->lblPollFileName), Log);
  AppendFile(Log, "[10:00:01] (Region) You have entered Camelot Hills.\r\n");
  W.tmrCheckTimer();
  EXPECT_THAT(LogLines(), Contains("(Region) You have entered Camelot Hills"));
  EXPECT_THAT(LogLines(), ::testing::Not(Contains("(Region) You have entered Old Zone")));
  // The label tells the size of the whole file, not only of the part that was read since following
  // began.
  EXPECT_EQ(Text(W.FilePage->lblFileSize), std::to_string(ReadFile(Log).size()));
  EXPECT_TRUE(W.tmrCheck->isActive());
  EXPECT_EQ(W.tmrCheck->interval(), 1000);

  // The file is written anew with one line where it had two, so it is now shorter than the place
  // reading had reached. Going on from there would miss the new line; it is read from the start
  // instead, and following continues.
  WriteFile(Log, "[10:00:02] (Region) You have entered Lyonesse.\r\n");
  W.tmrCheckTimer();
  const auto Lines = LogLines();
  EXPECT_THAT(Lines, Contains("Chat log truncated, reading from its start"));
  EXPECT_EQ(Lines.back(), "(Region) You have entered Lyonesse");
  EXPECT_TRUE(W.tmrCheck->isActive());
  EXPECT_TRUE(Errors.empty());

  // Up again: the timer stops and the labels empty.
  W.FilePage->btnTailFile->click();
  EXPECT_FALSE(W.tmrCheck->isActive());
  EXPECT_EQ(Text(W.FilePage->lblPollFileName), "");
}

TEST_F(TWindowTest, AnErrorInATickStopsFollowingAndSaysSo) {
  TfrmMain& W = Create();
  const std::string Log = WriteLog("chat.log", {});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnTailFile->click();
  // The first line is good and the second has an hour of 25, so the error comes in the middle of a
  // tick, after something was already read.
  AppendFile(Log, "[10:00:00] The goblin attacks you and misses!\r\n"
                  "[25:00:00] You sit down.\r\n");
  W.tmrCheckTimer();
  // The number counts lines since following began, not lines of the file. Here they agree, because
  // the file was empty at the start.
  EXPECT_THAT(Errors,
              ElementsAre("line 2 read since following began: Invalid argument to time encode"));
  EXPECT_EQ(LogLines().back(), "Following stopped: " + Errors[0]);
  EXPECT_FALSE(W.tmrCheck->isActive());
  // The button has to come up with the timer's stop, or the next click would raise it instead of
  // starting again.
  EXPECT_FALSE(W.FilePage->btnTailFile->isChecked());
  // What the tick read before the error is shown.
  EXPECT_EQ(Text(W.CombatPage->lblInMobName), "goblin");

  // Down again follows on from the end of the file, the statistics kept.
  W.FilePage->btnTailFile->click();
  EXPECT_TRUE(W.tmrCheck->isActive());
  AppendFile(Log, "[10:00:02] The goblin attacks you and misses!\r\n");
  W.tmrCheckTimer();
  // One miss from before the error and one from after it, and both attacks missed, hence 2 and 100
  // percent.
  EXPECT_EQ(Text(W.CombatPage->lblInMisses), "2 (100%)");
  // Still the one error: the bad line was not read a second time.
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(TWindowTest, ParseAllEndsFollowing) {
  TfrmMain& W = Create();
  const std::string Log = WriteLog("chat.log", {"[10:00:00] You sit down."});
  W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  W.FilePage->btnTailFile->click();
  // Makes sure that following really ran, since the checks after the parse would pass just as well
  // if it had never started.
  ASSERT_TRUE(W.tmrCheck->isActive());
  W.FilePage->btnParseAll->click();
  EXPECT_FALSE(W.tmrCheck->isActive());
  EXPECT_FALSE(W.FilePage->btnTailFile->isChecked());
  EXPECT_EQ(Text(W.FilePage->lblPollFileName), "");
  EXPECT_EQ(Text(W.FilePage->lblFullFileName), Log);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TWindowTest, ParsingTheSampleLogAgainShowsTheSameFigures) {
  TfrmMain& W = Create();
  W.FilePage->cbxFileName->setEditText(QStringLiteral(KELVO_SOURCE_DIR "/data/chat.log"));
  W.FilePage->btnParseAll->click();
  const auto First = PageFigures(W);
  // Parsed twice more. If a parse added to the figures of the one before instead of starting
  // afresh, they would now be three times as high.
  W.FilePage->btnParseAll->click();
  W.FilePage->btnParseAll->click();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(PageFigures(W), First);
  // One known figure, because three parses that all showed nothing would also be equal to each
  // other.
  EXPECT_EQ(Text(W.CombatPage->lblRealmPoints), "12 (3 bounty)");
}

// One tick that reads many lines shows what reading them a tick each shows.
TEST_F(TWindowTest, AFollowTickOverManyLinesShowsWhatATickPerLineShows) {
  std::vector<std::string> Lines;
  {
    const std::string Sample = ReadFile(KELVO_SOURCE_DIR "/data/chat.log");
    // Cuts the sample into lines and leaves each its line end. A last line without one is taken up
    // to the end of the text: in "a\nb" the first piece runs from 0 to 1, the second from 2 to 2,
    // and Start then is 3, the size, which ends the loop.
    for (size_t Start = 0, End; Start < Sample.size(); Start = End + 1) {
      End = Sample.find('\n', Start);
      if (End == std::string::npos)
        End = Sample.size() - 1;
      Lines.push_back(Sample.substr(Start, End + 1 - Start));
    }
  }
  // With too few lines the comparison would prove little.
  ASSERT_GT(Lines.size(), 100u);
  std::map<std::string, std::string> Figures[2];
  std::vector<std::string> Logged[2];
  // The flag also picks the place for the results, false being 0 and true 1.
  for (const bool OneTick : {true, false}) {
    Main.reset();
    TfrmMain& W = Create();
    const std::string Log = WriteLog("chat.log", {});
    W.FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    W.FilePage->btnTailFile->click();
    for (const std::string& L : Lines) {
      AppendFile(Log, L);
      if (!OneTick)
        W.tmrCheckTimer();
    }
    // With one tick for all, this is the tick that reads everything. In the other round it finds
    // nothing new, and must change nothing.
    W.tmrCheckTimer();
    Figures[OneTick] = PageFigures(W);
    Logged[OneTick] = LogLines();
  }
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Figures[true], Figures[false]);
  // The debug log must match too, so no line of it may depend on how many ticks were needed.
  EXPECT_EQ(Logged[true], Logged[false]);
  EXPECT_EQ(Figures[true].at("0 lblRealmPoints"), "12 (3 bounty)");
}

// The tradeskill settings follow the profile's description; chat commands
// choosing a profile read the window's settings file.
TEST_F(TWindowTest, ShowsTheTradeskillSettingsAtStart) {
  TfrmMain& W = Create("[HuntAssist]\nTradeskillProgression=123\nTradeskillTargetQuality=99\n"
                       "TradeskillTargetSound=beep\n");
  const std::vector<std::string> Lines = LogLines();
  ASSERT_GE(Lines.size(), 3u);
  // Counted from the end, so the order is checked along with the words: first the description of
  // the profile, then the two tradeskill lines.
  EXPECT_EQ(Lines[Lines.size() - 3], "  MinDamageForRest: 0"); // the description's last line
  EXPECT_EQ(Lines[Lines.size() - 2], "Tradeskill progression set to: 123");
  EXPECT_EQ(Lines.back(), "Will stop at 99 or higher quality.  Notification sound: beep");
  EXPECT_EQ(W.Core().SettingsFile, SettingsFile());
}

TEST_F(TWindowTest, RecentFilesAndSettingsRoundTrip) {
  TfrmMain& W = Create("[FileName]\nMRUCount=3\nMRU0=/a.log\nMRU2=/c.log\n"
                       "[HuntAssist]\nStyleTimingFudge=0x3E8\nTradeskillProgression=keep me\n"
                       "[Hunt_Default]\nHunt=wolf\n");
  QComboBox* Cbx = W.FilePage->cbxFileName;
  ASSERT_EQ(Cbx->count(), 3);
  // The settings name three files but leave out MRU1. Its row stays empty, and the third name is
  // not moved up.
  EXPECT_EQ(Cbx->itemText(1).toStdString(), "");
  EXPECT_EQ(Cbx->currentText().toStdString(), "/a.log");
  // The settings may hold hexadecimal numbers: 0x3E8 is 3 * 256 + 14 * 16 + 8 = 1000.
  EXPECT_EQ(W.Core().HuntAssist.StyleTimingFudge, 1000);
  Cbx->setEditText(QStringLiteral("typed"));
  // The name is already in the list, so it moves to the top and the count stays at three. What the
  // user has typed into the box is left alone.
  W.AddToRecentFiles("/c.log");
  EXPECT_EQ(Cbx->currentText().toStdString(), "typed");
  ASSERT_EQ(Cbx->count(), 3);
  EXPECT_EQ(Cbx->itemText(0).toStdString(), "/c.log");
  W.Core().HuntAssist.StyleTimingFudge = 1200;
  // Closing the window is what writes the settings, so the file is read only after this.
  W.close();
  Main.reset();
  const std::string Saved = ReadFile(SettingsFile());
  EXPECT_THAT(Saved, HasSubstr("MRUCount=3"));
  EXPECT_THAT(Saved, HasSubstr("MRU0=/c.log"));
  EXPECT_THAT(Saved, HasSubstr("StyleTimingFudge=1200"));
  // The value is no number and was not changed here, yet it comes through the save as it was.
  EXPECT_THAT(Saved, HasSubstr("TradeskillProgression=keep me"));
  // No settings text this time, so the window starts from the file that was just saved.
  TfrmMain& Again = Create();
  EXPECT_EQ(Again.FilePage->cbxFileName->currentText().toStdString(), "/c.log");
  EXPECT_EQ(Again.Core().HuntAssist.StyleTimingFudge, 1200);
}

// What the user typed is what gets opened: the recent names are only offered.
TEST_F(TWindowTest, TheTypedFileNameIsOpenedNotACompletionOfIt) {
  const std::string Typed = WriteLog("chat.log", {"[10:00:00] (Region) You have entered Typed."});
  const std::string Bak = WriteLog("chat.log.bak", {"[10:00:00] (Region) You have entered Bak."});
  // Differs from the first name only in case, so the test needs a file system that tells the two
  // apart; elsewhere this would write over the first log.
  const std::string Upper = WriteLog("CHAT.LOG", {"[10:00:00] (Region) You have entered Upper."});
  const struct {
    std::string Name;
    bool Enter;
    const char* Zone;
    int Offered; // recent names offered for it
  } Cases[] = {
      {Typed, false, "Typed", 2}, // a beginning of a recent name, and a recent name
      {Typed, true, "Typed", 2},
      {Upper, true, "Upper", 0}, // differs from recent names in letter case only
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name + (C.Enter ? " Enter" : ""));
    Main.reset();
    // The longer name comes first in the list, so a box that filled in the first match would open
    // the wrong file.
    TfrmMain& W = Create("[FileName]\nMRUCount=2\nMRU0=" + Bak + "\nMRU1=" + Typed + "\n");
    QComboBox* Cbx = W.FilePage->cbxFileName;
    // Typed as a user types: into the box that has the focus.
    W.show();
    W.activateWindow();
    // A widget has the focus only within an active window, so the test waits for that before it
    // sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
    Cbx->lineEdit()->setFocus();
    ASSERT_TRUE(Cbx->lineEdit()->hasFocus());
    // The box starts out with the newest recent name, which would otherwise stay in front of what
    // is typed.
    Cbx->clearEditText();
    QTest::keyClicks(Cbx->lineEdit(), QString::fromStdString(C.Name));
    // The typed chat.log is the beginning of both recent names, so two are offered. The same name
    // in capitals matches neither, because letter case counts.
    EXPECT_EQ(Cbx->completer()->completionCount(), C.Offered);
    if (C.Enter)
      QTest::keyClick(Cbx->lineEdit(), Qt::Key_Return);
    // Neither typing nor Enter may put an offered name in place of the typed one.
    EXPECT_EQ(Cbx->currentText().toStdString(), C.Name);
    W.FilePage->btnParseAll->click();
    EXPECT_EQ(Text(W.FilePage->lblFullFileName), C.Name);
    EXPECT_THAT(LogLines(), Contains(std::string("(Region) You have entered ") + C.Zone));
    EXPECT_EQ(W.FilePage->RecentFiles().front(), C.Name);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }
}

// Names need not be valid text: they stay the system's bytes from the
// settings file, the list and the command line to the file opened and back.
TEST_F(TWindowTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
  // A lone byte E9 is not valid UTF-8, and the second name differs from this one in just such a
  // byte.
  const std::string Latin = WriteLog("caf\xe9.log", {"[10:00:00] (Region) You have entered A."});
  const std::string Other = WriteLog("caf\xe8.log", {"[10:00:00] (Region) You have entered B."});
  TfrmMain& W =
      Create("[FileName]\nMRUCount=2\nMRU0=" + Dir / "gone.log" + "\nMRU1=" + Latin + "\n");
  QComboBox* Cbx = W.FilePage->cbxFileName;
  Cbx->setCurrentIndex(1); // chosen from the list
  W.FilePage->btnParseAll->click();
  EXPECT_THAT(LogLines(), Contains("(Region) You have entered A"));
  EXPECT_EQ(Text(W.FilePage->lblFullFileName), FileNameText(Latin).toLatin1().toStdString());
  // As the command line sets it; both names show the same text.
  W.FilePage->SetFileName(Other);
  // The text in the box is now the same as that of the first entry, which stands for the other
  // file. A name looked up by its text would open that one, so the bytes must be kept beside the
  // text.
  ASSERT_EQ(Cbx->currentText(), Cbx->itemText(0));
  W.FilePage->btnTailFile->click();
  EXPECT_EQ(W.Parser().LogFileName, Other);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  W.close();
  // The newest name comes first, and the names are saved with the very bytes they had on disk.
  EXPECT_THAT(ReadFile(SettingsFile()), HasSubstr("MRUCount=3\nMRU0=" + Other + "\nMRU1=" + Latin +
                                                  "\nMRU2=" + Dir / "gone.log" + "\n"));
}

TEST_F(TWindowTest, AFailedSettingsWriteIsShownAndTheWindowStillCloses) {
  TfrmMain& W = Create();
  // A folder of that name makes the write fail whatever rights the user has.
  std::filesystem::create_directory(SettingsFile()); // a folder where the file should be
  W.show();
  W.close();
  EXPECT_FALSE(W.isVisible());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_THAT(Errors[0], StartsWith("Unable to write to " + SettingsFile()));
}

TEST_F(TWindowTest, Button1SendsTheDigit8ToTheGameWindow) {
  TfrmMain& W = Create();
  // There is no game window yet, so the button only leaves a line in the debug log and no key is
  // recorded.
  W.MapPage->Button1->click();
  EXPECT_THAT(LogLines(), Contains("SendOneKeyNoFocus: Window not found"));
  EXPECT_TRUE(Keys.empty());
  Windows.GameWindow = 42;
  W.MapPage->Button1->click();
  ASSERT_EQ(Keys.size(), 3u);
  // The middle one of the three records is the character message; it carries the digit in Scan and
  // goes to the window numbered 42.
  EXPECT_EQ(Keys[1].Kind, TKeyRecord::Message);
  EXPECT_EQ(Keys[1].Vk, static_cast<uint32_t>(WM_CHAR));
  EXPECT_EQ(Keys[1].Scan, static_cast<uint32_t>('8'));
  EXPECT_EQ(Keys[1].Window, 42u);
}

// The File page's check shows the program's report in a box and keeps it in
// the debug log; it types nothing.
TEST_F(TWindowTest, TheGameConnectionCheckShowsItsReport) {
  TfrmMain& W = Create();
  // Stands in for the real check, so the test needs no running game and knows the report word for
  // word.
  W.CheckGameConnection = [] { return std::string("The game runs.\n\nNothing is missing."); };
  QString Shown;
  // The box is modal and the click returns only after it is closed. The timer is therefore set
  // beforehand and fires within the box's own event loop, where it notes the text and accepts.
  // Without a box Shown stays empty and the check after the click fails.
  QTimer::singleShot(0, [&Shown] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Shown = Box->text();
      Box->accept();
    }
  });
  W.FilePage->btnCheckConnection->click();
  EXPECT_EQ(Shown.toStdString(), "The game runs.\n\nNothing is missing.");
  const std::vector<std::string> Lines = LogLines();
  // The report goes into the log line by line, each set in by two spaces. Other lines may stand
  // around them, and their order is not checked here.
  EXPECT_THAT(Lines, ::testing::IsSupersetOf({"Game connection:", "  The game runs.",
                                              "  Nothing is missing."}));
  EXPECT_TRUE(Keys.empty());
}

TEST_F(TWindowTest, NothingIsTypedWhileAWindowOfKelvoIsActive) {
  TfrmMain& W = Create();
  QDialog Box(&W);
  Box.show();
  // Tried with the main window and with a dialog of it, since in either case the keys would land
  // in the program itself.
  for (QWidget* Front : {static_cast<QWidget*>(&W), static_cast<QWidget*>(&Box)}) {
    Front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Front));
    W.Core().KeySender.DoSendKeys("abc");
    EXPECT_TRUE(Keys.empty());
  }
  OtherProgramInFront();
  W.Core().KeySender.DoSendKeys("abc");
  // Three characters at two records each. This shows that the earlier silence came from the active
  // window and not from a sender that never sends.
  EXPECT_EQ(Keys.size(), 6u);
}

} // namespace
} // namespace kelvo::test
