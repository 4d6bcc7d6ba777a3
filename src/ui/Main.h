#pragma once
// TfrmMain: the program's one visible window. It owns the parser (through
// TMainHandlers), shows the pages, keeps the debug log and the settings, and
// drives the two parsing modes. Page contents live in their own classes.
#include "automation/MainHandlers.h"
#include "automation/MainView.h"
#include "platform/Clock.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace kelvo {

class TCombatPage;
class TDropsPage;
class TFilePage;
class TMapPage;
class TTaskPage;

class TfrmMain final : public QMainWindow, public TMainView {
  Q_OBJECT

public:
  // SettingsFile: the settings file to read at creation and write at close.
  // EchoLog: every debug log line, from the first, is also written to
  // standard output as it is logged (for scripts). Clock, Keyboard and
  // Windows must outlive the window.
  TfrmMain(TClock& Clock, TKeyboard& Keyboard, TWindowSystem& Windows, std::string SettingsFile,
           bool EchoLog = false, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  TMainHandlers& Core() { return *FCore; }
  bool EchoLog = false;
  TDAOCFileChatParser& Parser() { return *FCore->Parser; }

  // Page navigation and the debug log.
  void ShowPage(int PageIndex) { FCore->ShowPage(PageIndex); }
  int CurrentPage() const;
  void Log(const std::string& Text) override;
  bool IsOwnWindow(TWindowHandle Window) override;

  static std::string GetVersionText();
  void ShowVersion();

  // Settings and recent files.
  void LoadSettings();
  void SaveSettings();
  void AddToRecentFiles(const std::string& Name);

  // Parsing modes (the File page's buttons and the check timer).
  void btnFileBrowseClick();
  void btnParseAllClick();
  void btnTailFileClick();
  void tmrCheckTimer();
  void StopFollowing() { FCore->StopFollowing(); }

  // The controls other code and the tests reach.
  QToolBar* toolMain = nullptr;
  QToolButton* btnFileSelect = nullptr;
  QToolButton* btnCombatSelect = nullptr;
  QToolButton* btnTaskSelect = nullptr;
  QToolButton* btnMapSelect = nullptr;
  QToolButton* btnDropsSelect = nullptr;
  QToolButton* btnDebugSelect = nullptr;
  QToolButton* btnLock = nullptr;
  QStackedWidget* nbkMain = nullptr;
  QPlainTextEdit* memLog = nullptr;
  QTimer* tmrCheck = nullptr;
  TCombatPage* CombatPage = nullptr;
  TTaskPage* TaskPage = nullptr;
  TMapPage* MapPage = nullptr;
  TFilePage* FilePage = nullptr;
  TDropsPage* DropsPage = nullptr;

  // TMainView
  bool PageLocked() const override;
  void SelectPage(int PageIndex) override;
  bool InStatsLocked() const override;
  bool OutStatsLocked() const override;
  void UpdateInAttackStats() override;
  void UpdateInAttackDelay() override;
  void UpdateOutAttackStats() override;
  void UpdateOutAttackDelay() override;
  void UpdateMobKillCount() override;
  void UpdateExperience() override;
  void AddExperienceBar(int32_t Value) override;
  void ResetExperienceGraph() override;
  void ShowTradeskillTask() override;
  void ShowCraftOdds() override;
  void UpdateQualityGraph() override;
  void SetFileLabel(TFileLabel Label, const std::string& Text, bool PaintNow) override;
  void FlushRefreshes() override;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  void btnCombatSelectClick(QAbstractButton* Sender);
  void btnLockClick() {}
  void CreateToolbar();
  void CreatePages();
  void FlushLog();
  // Following ended by an error of a tick: the button goes up and the debug
  // log says why, beside the error display.
  void FollowingStopped(const std::string& Error);

  std::string FSettingsFile;
  std::unique_ptr<TMainHandlers> FCore;
  // Debug log lines held back while a parse runs: the log is not painted
  // meanwhile, and adding lines one by one costs more than parsing.
  QStringList FPendingLog;
  QButtonGroup* FPageButtons = nullptr;
};

} // namespace kelvo
