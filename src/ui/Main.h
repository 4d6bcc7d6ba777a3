#pragma once
// TfrmMain: the program's one visible window. It owns the engine
// (TMainHandlers, which keeps the parser), shows the pages, keeps the debug
// log and the settings, and drives the two parsing modes. Page contents live
// in their own classes, each the engine's view of its page.
#include "automation/MainHandlers.h"
#include "automation/MainView.h"
#include "platform/Platform.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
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
class TLogSearch;
class TMapPage;
class TTaskPage;
class TPasswordStore;
class TSecretStore;

class TfrmMain final : public QMainWindow, public TMainView {
  Q_OBJECT

public:
  // Platform: the system's services, which must outlive the window. The
  // engine pauses on its clock and keyboard; wrapped as in EventPump.h, the
  // window stays painted meanwhile.
  // SettingsFile: the settings file to read at creation and write at close.
  // EchoLog: every debug log line, from the first, is also written to
  // standard output as it is logged (for scripts).
  TfrmMain(const TPlatform& Platform, std::string SettingsFile, bool EchoLog = false,
           QWidget* Parent = nullptr);
  ~TfrmMain() override;

  TMainHandlers& Core() { return *FCore; }
  // The game connection's check for the File page's button, in plain words;
  // set by the program, which owns the key helper and the Wine it runs.
  std::function<std::string()> CheckGameConnection;
  bool EchoLog = false;
  TDAOCFileChatParser& Parser() { return *FCore->Parser; }

  int CurrentPage() const;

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

  // The File page's "Game Password..." button: asks for the password the
  // relaunch types and saves it (PasswordStore.h says where).
  void btnGamePasswordClick();
  void btnCheckConnectionClick();
  // Replaces the desktop's secret store (tests give a fake).
  void UseSecretStore(std::unique_ptr<TSecretStore> Store);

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
  static constexpr int MaxLogLines = 5000;
  // The debug log with the lines it holds back while its page is hidden.
  QString DebugLogText();
  QTimer* tmrCheck = nullptr;
  TCombatPage* CombatPage = nullptr;
  TTaskPage* TaskPage = nullptr;
  TMapPage* MapPage = nullptr;
  TFilePage* FilePage = nullptr;
  TDropsPage* DropsPage = nullptr;
  // The search for the game's chat logs, started with the settings' load.
  TLogSearch* LogSearch = nullptr;

  // TMainView
  bool PageLocked() const override;
  void SelectPage(int PageIndex) override;
  void Log(const std::string& Text) override;
  void LogUtf8(const std::string& Text) override;
  bool OwnWindowActive() override;
  void FlushRefreshes() override;
  void KeepResponsive() override;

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
  void CreatePages(TDAOCChatParser& Parser);
  void FlushLog();
  // Lays out the held lines if the debug log's page is shown and no
  // whole-file parse runs.
  void ShowHeldLogLines();
  void LogLine(QString Line);
  // Following ended by an error of a tick: the button goes up and the debug
  // log says why, beside the error display.
  void FollowingStopped(const std::string& Error);
  // Closing the window while a whole file is parsed ends the parse, then
  // closes.
  bool FCloseAfterParse = false;
  void CloseIfAsked();
  static QString NoFileNameText();
  // The found logs into the File page's list; the newest is offered when
  // there is no recent file and nothing was entered meanwhile.
  void ShowFoundLogs();
  // Shows on the File page what a relaunch would run for the named log.
  void ShowRelaunchCommand();

  std::string FSettingsFile;
  TKeyboard& FKeyboard;
  std::unique_ptr<TMainHandlers> FCore;
  std::unique_ptr<TSecretStore> FSecrets;
  std::unique_ptr<TPasswordStore> FPasswords;
  // Debug log lines held back while its page is hidden or a parse runs:
  // laying lines out costs the text box more than parsing them, and a
  // whole-file parse would pay for it even with the page never opened.
  QStringList FPendingLog;
  QButtonGroup* FPageButtons = nullptr;
};

} // namespace kelvo
