#include "ui/Main.h"

#include "automation/Settings.h"
#include "common/IniFile.h"
#include "common/VersionText.h"
#include "ui/CombatPage.h"
#include "ui/DropsPage.h"
#include "ui/ErrorDisplay.h"
#include "ui/EventPump.h"
#include "ui/FilePage.h"
#include "ui/LogSearch.h"
#include "ui/MapPage.h"
#include "ui/PasswordStore.h"
#include "ui/Pictures.h"
#include "ui/TaskPage.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace kelvo {

TfrmMain::TfrmMain(const TPlatform& Platform, std::string SettingsFile, bool AEchoLog,
                   QWidget* Parent)
    : QMainWindow(Parent), EchoLog(AEchoLog), FSettingsFile(std::move(SettingsFile)),
      FKeyboard(Platform.Keyboard) {
  setWindowTitle(QStringLiteral("Kelvo - DAoC Chat Log Parser"));
  // One family on every page, at the pages' design size.
  setFont(PageFont(11));
  resize(557, 529);
  // The pages show the parser's figures from their creation on; the engine
  // that keeps it is given the pages as its views.
  auto Parser = std::make_unique<TDAOCFileChatParser>(Platform.Clock);
  CreateToolbar();
  CreatePages(*Parser);
  FCore = std::make_unique<TMainHandlers>(
      Platform, TViews{*this, *CombatPage, *TaskPage, *FilePage, *MapPage}, std::move(Parser));
  // The pages hold their refreshes while the engine parses (RefreshesHeld).
  const THoldRefreshes Held(FCore->ParsingEntireFile, FCore->ParsingAppendedLines);
  CombatPage->HoldRefreshesWhile(Held);
  TaskPage->HoldRefreshesWhile(Held);
  tmrCheck = new QTimer(this);
  tmrCheck->setInterval(1000);
  connect(tmrCheck, &QTimer::timeout, this, [this] { tmrCheckTimer(); });
  // The secret store is asked at the login screen, when nobody may be there
  // to answer an unlock prompt: a short wait, then the settings file's.
  UseSecretStore(std::make_unique<TKeychainStore>(10000));
  LogSearch = new TLogSearch(this);
  connect(LogSearch, &TLogSearch::Finished, this, [this] { Guarded([this] { ShowFoundLogs(); }); });
  connect(FilePage->cbxFileName, &QComboBox::editTextChanged, this,
          [this] { Guarded([this] { ShowRelaunchCommand(); }); });
  FormCreate();
}

void TfrmMain::UseSecretStore(std::unique_ptr<TSecretStore> Store) {
  FSecrets = std::move(Store);
  FPasswords = std::make_unique<TPasswordStore>(*FSecrets, FSettingsFile,
                                                [this](const std::string& Line) { Log(Line); });
  FCore->Relaunch.SecretStorePassword = [this] { return FPasswords->StoredPassword(); };
}

TfrmMain::~TfrmMain() {
  FormDestroy();
}

void TfrmMain::CreateToolbar() {
  toolMain = new QToolBar(this);
  toolMain->setMovable(false);
  toolMain->setFloatable(false);
  toolMain->setFixedHeight(28);
  toolMain->setIconSize(QSize(16, 16));
  toolMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::TopToolBarArea, toolMain);
  FPageButtons = new QButtonGroup(this);
  FPageButtons->setExclusive(true);
  struct {
    QToolButton** Button;
    int Tag;
    const char* Caption;
    const char* Hint;
    int Picture;
  } const Buttons[] = {
      {&btnFileSelect, pgFile, "File", "Jump to main chat log screen", 0},
      {&btnCombatSelect, pgCombat, "Combat", "Jump to combat statistics page", 1},
      {&btnTaskSelect, pgTasking, "Task", "Jump to task screen", 2},
      {&btnMapSelect, pgMap, "Map", "Jump to map screen", 3},
      {&btnDropsSelect, pgDrops, "Drops", "Jump to dropped items screen", 4},
      {&btnDebugSelect, pgDebug, "Debug", "Jump to kelvo debug screen", 5},
  };
  for (const auto& B : Buttons) {
    auto* Btn = new QToolButton(toolMain);
    Btn->setObjectName(QStringLiteral("btn%1Select").arg(QString::fromLatin1(B.Caption)));
    Btn->setText(QString::fromLatin1(B.Caption));
    Btn->setToolTip(QString::fromLatin1(B.Hint));
    Btn->setIcon(ToolbarPicture(B.Picture));
    Btn->setCheckable(true);
    Btn->setFixedSize(32, 24);
    FPageButtons->addButton(Btn, B.Tag);
    toolMain->addWidget(Btn);
    *B.Button = Btn;
  }
  auto* Gap = new QWidget(toolMain);
  Gap->setFixedWidth(8);
  toolMain->addWidget(Gap);
  btnLock = new QToolButton(toolMain);
  btnLock->setText(QStringLiteral("Lock"));
  btnLock->setToolTip(QStringLiteral("Lock current screen to prevent automatic screen jumps"));
  btnLock->setIcon(ToolbarPicture(6));
  btnLock->setCheckable(true);
  btnLock->setFixedSize(32, 24);
  toolMain->addWidget(btnLock);
  connect(FPageButtons, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* B) { Guarded([&] { btnCombatSelectClick(B); }); });
  connect(btnLock, &QToolButton::clicked, this, [this] { btnLockClick(); });
}

void TfrmMain::CreatePages(TDAOCChatParser& Parser) {
  nbkMain = new QStackedWidget(this);
  setCentralWidget(nbkMain);
  CombatPage = new TCombatPage(Parser, nbkMain);
  TaskPage = new TTaskPage(Parser, nbkMain);
  MapPage = new TMapPage(Parser.ZoneMaps, nbkMain);
  FilePage = new TFilePage(nbkMain);
  DropsPage = new TDropsPage(Parser, nbkMain);

  auto* Debug = new QWidget(nbkMain);
  auto* DebugLayout = new QVBoxLayout(Debug);
  DebugLayout->addWidget(PageTitle(QStringLiteral("KELVO Debug log"), Debug));
  memLog = new QPlainTextEdit(Debug);
  memLog->setFont(FixedPitchFont());
  memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A line costs the text box far more than its text: following for hours
  // keeps the newest lines (--print-log still echoes every one).
  memLog->setMaximumBlockCount(MaxLogLines);
  DebugLayout->addWidget(memLog, 1);

  auto* Chat = new QWidget(nbkMain);
  const char* Captions[] = {"AttackStats", "Tasking", "Map", "File", "Drops", "Debug", "Chat"};
  QWidget* Pages[] = {CombatPage, TaskPage, MapPage, FilePage, DropsPage, Debug, Chat};
  for (int I = 0; I < 7; ++I) {
    Pages[I]->setWindowTitle(QString::fromLatin1(Captions[I]));
    nbkMain->addWidget(Pages[I]);
  }

  connect(nbkMain, &QStackedWidget::currentChanged, this, [this] { ShowHeldLogLines(); });

  // The page's jumps, debug log lines and requests go through the engine.
  MapPage->Position.ShowPage = [this] { FCore->ShowPage(pgMap); };
  MapPage->Position.Log = [this](const std::string& Text) { Log(Text); };
  MapPage->RunBusy = [this](const std::function<void()>& Step) { FCore->RunBusy(Step); };
  connect(MapPage->Button1, &QPushButton::clicked, this,
          [this] { Guarded([this] { FCore->Button1Click(); }); });
  connect(FilePage->btnFileBrowse, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnFileBrowseClick(); }); });
  connect(FilePage->btnParseAll, &QToolButton::clicked, this,
          [this] { Guarded([this] { btnParseAllClick(); }); });
  connect(FilePage->btnTailFile, &QToolButton::clicked, this, [this] { btnTailFileClick(); });
  connect(FilePage->btnCancelParse, &QPushButton::clicked, this, [this] { FCore->CancelParse(); });
  connect(FilePage->btnGamePassword, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnGamePasswordClick(); }); });
  connect(FilePage->btnCheckConnection, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnCheckConnectionClick(); }); });
}

// ---- Start and end ----

void TfrmMain::FormCreate() {
  // The parser, the style profile and the hunt state were made with FCore.
  LoadSettings();
  FPasswords->ProtectSettingsFile();
  FCore->ShowTradeskillSettings();
  CombatPage->UpdateInAttackStats();
  FCore->ShowPage(pgFile);
  ShowVersion();
  FCore->StopFollowing();
}

void TfrmMain::FormShow() {
  CombatPage->AnchorChart();
  DropsPage->AnchorMemo();
}

void TfrmMain::FormClose() {
  Guarded([this] { SaveSettings(); });
}

void TfrmMain::FormDestroy() {
  if (tmrCheck)
    tmrCheck->stop();
  // The pages outlive the engine whose flags they read.
  CombatPage->HoldRefreshesWhile({});
  TaskPage->HoldRefreshesWhile({});
  FCore.reset();
}

void TfrmMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  static bool Centred = false;
  if (!Centred) {
    Centred = true;
    if (const QScreen* S = screen())
      move(S->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
  if (FCore && FCore->ParsingEntireFile && !FCore->CatchingUp) {
    // The parse ends at its next line and the window closes when it has
    // returned; closing now would free what the parse is using.
    FCloseAfterParse = true;
    FCore->CancelParse();
    Event->ignore();
    return;
  }
  // A request to the mob service that runs now ends with the window.
  MapPage->CancelMobRequest();
  FormClose(); // a failed write is shown, and the window still closes
  tmrCheck->stop();
  Event->accept();
}

// ---- Navigation and the debug log ----

void TfrmMain::btnCombatSelectClick(QAbstractButton* Sender) {
  btnLock->setChecked(false);
  FCore->ShowPage(FPageButtons->id(Sender));
}

int TfrmMain::CurrentPage() const {
  return nbkMain->currentIndex();
}

bool TfrmMain::PageLocked() const {
  return btnLock->isChecked();
}

void TfrmMain::SelectPage(int PageIndex) {
  nbkMain->setCurrentIndex(PageIndex);
  if (QAbstractButton* B = FPageButtons->button(PageIndex))
    B->setChecked(true);
}

void TfrmMain::Log(const std::string& Text) {
  LogLine(Latin1(Text));
}

void TfrmMain::LogUtf8(const std::string& Text) {
  LogLine(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}

void TfrmMain::LogLine(QString Line) {
  Line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (EchoLog) {
    // A script reading the output sees each line as it is logged.
    const QByteArray Out = Line.toUtf8() + '\n';
    std::fwrite(Out.constData(), 1, static_cast<size_t>(Out.size()), stdout);
    std::fflush(stdout);
  }
  if ((FCore && FCore->RefreshesHeld()) || nbkMain->currentIndex() != pgDebug) {
    // Lines the debug log would drop at once are not laid out at all.
    if (FPendingLog.size() >= MaxLogLines)
      FPendingLog.removeFirst();
    FPendingLog.push_back(std::move(Line));
    return;
  }
  FlushLog();
  memLog->appendPlainText(Line);
}

void TfrmMain::FlushLog() {
  if (FPendingLog.isEmpty())
    return;
  memLog->appendPlainText(FPendingLog.join(QLatin1Char('\n')));
  FPendingLog.clear();
}

void TfrmMain::ShowHeldLogLines() {
  if (nbkMain->currentIndex() == pgDebug &&
      (!FCore || !FCore->ParsingEntireFile || FCore->CatchingUp))
    FlushLog();
}

QString TfrmMain::DebugLogText() {
  FlushLog();
  return memLog->toPlainText();
}

bool TfrmMain::OwnWindowActive() {
  // Qt's active window follows the focus of every window of the program (a
  // dialog and a message box too), on X11 and natively on Wayland alike.
  return QApplication::activeWindow() != nullptr;
}

std::string TfrmMain::GetVersionText() {
  uint32_t Flags = 0;
#ifndef NDEBUG
  Flags |= VersionFlagDebug;
#endif
  return FormatVersionText(KELVO_VERSION, Flags);
}

void TfrmMain::ShowVersion() {
  FilePage->lblVersion->setText(QStringLiteral("Version ") + Latin1(GetVersionText()));
}

// ---- Settings ----

void TfrmMain::LoadSettings() {
  const TIniFile Ini(FSettingsFile);
  const std::vector<std::string> Recent = ReadRecentFiles(Ini);
  FilePage->SetRecentFiles(Recent);
  // Without a recent file, the game's own newest log is offered once the
  // search has found it.
  FilePage->SetFileName(Recent.empty() ? std::string() : Recent.front());
  FCore->SettingsFile = FSettingsFile;
  FCore->LoadSettings(Ini);
  const char* EnvPrefix = std::getenv("WINEPREFIX");
  LogSearch->Start({UserHome(std::getenv("HOME")), EnvPrefix ? EnvPrefix : "",
                    Ini.ReadString("Wine", "Prefix", "")});
  ShowRelaunchCommand();
}

void TfrmMain::ShowFoundLogs() {
  FilePage->SetFoundLogs(LogSearch->Logs);
  if (FilePage->RecentFiles().empty() && FilePage->FileName().empty() && !LogSearch->Logs.empty())
    FilePage->SetFileName(LogSearch->Logs.front().Path);
  ShowRelaunchCommand();
}

void TfrmMain::ShowRelaunchCommand() {
  const std::string Name = FilePage->FileName();
  if (Name.empty() || !FCore) {
    FilePage->ShowRelaunchCommand(QString());
    return;
  }
  const TStartCommand Command = FCore->Relaunch.StartCommand(Name, LogSearch->Prefixes);
  // Shown as a shell would need it, though no shell runs it.
  const auto Quoted = [](const std::string& Arg) {
    const QString A = FileNameText(Arg);
    if (!A.isEmpty() && !A.contains(QRegularExpression(QStringLiteral("[^\\w@%+=:,./-]"))))
      return A;
    return QLatin1Char('\'') + QString(A).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
  };
  QString Text = Quoted(Command.Program);
  for (const std::string& Arg : Command.Args)
    Text += QLatin1Char(' ') + Quoted(Arg);
  FilePage->ShowRelaunchCommand(Text);
}

void TfrmMain::SaveSettings() {
  // One replacement of the file for the whole save, so that it is never
  // seen (or left, by a kill) half saved.
  TIniFile Ini(FSettingsFile);
  Ini.BeginUpdate();
  WriteRecentFiles(Ini, FilePage->RecentFiles());
  FCore->SaveSettings(Ini);
  Ini.UpdateFile();
}

void TfrmMain::AddToRecentFiles(const std::string& Name) {
  std::vector<std::string> Recent = FilePage->RecentFiles();
  kelvo::AddToRecentFiles(Recent, Name, WorkingFolder());
  FilePage->SetRecentFiles(Recent);
}

void TfrmMain::btnCheckConnectionClick() {
  const QString Caption = QStringLiteral("Game connection");
  if (!CheckGameConnection) {
    QMessageBox::information(this, Caption,
                             QStringLiteral("This copy of Kelvo sends no keys to the game."));
    return;
  }
  std::string Report;
  // Starting the key helper may take a while on a prefix's first use; the
  // window stays painted meanwhile.
  FCore->RunBusy([&] { Report = CheckGameConnection(); });
  Log("Game connection:");
  size_t Start = 0;
  for (size_t End; (End = Report.find('\n', Start)) != std::string::npos; Start = End + 1)
    if (End > Start)
      LogUtf8("  " + Report.substr(Start, End - Start));
  if (Start < Report.size())
    LogUtf8("  " + Report.substr(Start));
  QMessageBox::information(this, Caption,
                           QString::fromUtf8(Report.data(), static_cast<qsizetype>(Report.size())));
}

void TfrmMain::btnGamePasswordClick() {
  const QString Caption = QStringLiteral("Game Password");
  bool Ok = false;
  const QString Text = QInputDialog::getText(
      this, Caption,
      QStringLiteral("The account password Kelvo types at the login screen when it starts the "
                     "game again after a lost connection:"),
      QLineEdit::Password, QString(), &Ok);
  if (!Ok || Text.isEmpty())
    return;
  // Only what the keyboard can type reaches the login screen; a password
  // saved with other characters would fail there, unseen.
  std::string Password;
  bool Typeable = true;
  for (const QChar C : Text) {
    Typeable = Typeable && C.unicode() <= 0xFF;
    const char Byte = static_cast<char>(C.unicode() & 0xFF);
    Typeable = Typeable && FKeyboard.VkKeyScan(Byte) != -1;
    Password += Byte;
  }
  if (!Typeable) {
    QMessageBox::warning(this, Caption,
                         QStringLiteral("The password was not saved: it holds a character the "
                                        "keyboard layout cannot type."));
    return;
  }
  std::string Said;
  // Asked by the player, who can answer an unlock prompt: a longer wait.
  FSecrets->SetTimeoutMs(120000);
  const TPasswordStore::TPlace Place = FPasswords->Save(Password, Said);
  FSecrets->SetTimeoutMs(10000);
  if (Place == TPasswordStore::TPlace::SettingsFile)
    FCore->Relaunch.SettingsPassword = Password;
  Log(Said);
  QMessageBox::information(this, Caption, Latin1(Said) + QStringLiteral("."));
}

// ---- Parsing modes ----

void TfrmMain::btnFileBrowseClick() {
  QFileDialog Dialog(this, QStringLiteral("Select CHAT.LOG file"));
  Dialog.setNameFilters(
      {QStringLiteral("Chat log files (*.log)"), QStringLiteral("All files (*)")});
  Dialog.setDefaultSuffix(QStringLiteral("log"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setOption(QFileDialog::ReadOnly, false);
  if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
    FilePage->SetFileName(FileNameBytes(Dialog.selectedFiles().front()));
}

void TfrmMain::btnParseAllClick() {
  // Parsing the whole file ends following: the button never shows a state
  // that is not so. The file itself is reopened by the parse.
  if (FilePage->btnTailFile->isChecked() || tmrCheck->isActive()) {
    tmrCheck->stop();
    FilePage->btnTailFile->setChecked(false);
    FilePage->SetFileLabel(TFileLabel::PollFileName, "", false);
    FilePage->SetFileLabel(TFileLabel::FileSize, "", false);
  }
  const std::string Name = FilePage->FileName();
  if (Name.empty()) {
    FilePage->ShowStatus(NoFileNameText());
    return;
  }
  FilePage->ShowStatus(QString());
  AddToRecentFiles(Name);
  FilePage->SetFileLabel(TFileLabel::FullFileName, Name, true);
  try {
    FCore->ParseEntireFile(Name);
  } catch (...) {
    CloseIfAsked();
    throw;
  }
  CloseIfAsked();
}

QString TfrmMain::NoFileNameText() {
  return QStringLiteral("Enter or browse for the game's chat.log first");
}

void TfrmMain::CloseIfAsked() {
  if (std::exchange(FCloseAfterParse, false))
    QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmMain::btnTailFileClick() {
  if (!FilePage->btnTailFile->isChecked()) {
    tmrCheck->stop();
    Guarded([this] { FCore->StopFollowing(); });
    return;
  }
  const std::string Name = FilePage->FileName();
  if (Name.empty() && FCore->Parser->LogFileName.empty()) {
    FilePage->ShowStatus(NoFileNameText());
    FilePage->btnTailFile->setChecked(false);
    return;
  }
  FilePage->ShowStatus(QString());
  const bool Started = Guarded([&] {
    AddToRecentFiles(Name);
    FCore->FollowLog(Name);
    tmrCheck->start();
  });
  // Not following: the button says so, and the next click tries again.
  if (!Started)
    FilePage->btnTailFile->setChecked(false);
}

void TfrmMain::tmrCheckTimer() {
  tmrCheck->stop();
  // After an error the timer stays off, but the file stays open: putting the
  // button down again follows on from its end with the statistics kept.
  try {
    const int Interval = FCore->CheckTimerTick();
    tmrCheck->setInterval(Interval);
    tmrCheck->start();
  } catch (const std::exception& E) {
    FollowingStopped(E.what());
  } catch (...) {
    FollowingStopped("Unknown error");
  }
}

void TfrmMain::FollowingStopped(const std::string& Error) {
  FilePage->btnTailFile->setChecked(false);
  Guarded([&] { Log("Following stopped: " + Error); });
  ShowError(Error);
}

// ---- TMainView ----

void TfrmMain::KeepResponsive() {
  // Only a whole-file parse can be cancelled; a tick's backlog is short.
  ProcessEventsExceptInput(
      FCore && FCore->ParsingEntireFile && !FCore->CatchingUp ? FilePage->btnCancelParse : nullptr);
}

void TfrmMain::FlushRefreshes() {
  // Laying out lines costs the text box much; a whole-file parse shows its
  // debug lines once, at its end (the pages' figures go on showing).
  ShowHeldLogLines();
  CombatPage->FlushRefreshes();
  TaskPage->FlushRefreshes();
}

} // namespace kelvo
