#include "ui/FilePage.h"

#include "ui/Pictures.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

const char* const TFilePage::DefaultFileName = "//gamepc/d$/Mythic/Camelot/chat.log";

namespace {

QLabel* Grey(QWidget* Parent) {
  auto* L = new QLabel(Parent);
  QPalette P = L->palette();
  P.setColor(QPalette::WindowText, Qt::gray);
  L->setPalette(P);
  L->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return L;
}

QLabel* Bold(const QString& Text, QWidget* Parent) {
  auto* L = new QLabel(Text, Parent);
  QFont F = L->font();
  F.setBold(true);
  L->setFont(F);
  return L;
}

QLabel* Wrapped(const QString& Text, QWidget* Parent) {
  auto* L = new QLabel(Text, Parent);
  L->setWordWrap(true);
  return L;
}

QToolButton* BigButton(int Picture, QWidget* Parent) {
  auto* B = new QToolButton(Parent);
  B->setIcon(BigButtonPicture(Picture));
  B->setIconSize(QSize(56, 56));
  B->setFixedSize(64, 64);
  return B;
}

// One mode group: the big button on the left, captions and values beside it.
QGridLayout* Group(QToolButton* Button, const QString& Caption, const QString& Text) {
  auto* G = new QGridLayout;
  G->addWidget(Button, 0, 0, 4, 1, Qt::AlignTop);
  G->addWidget(Bold(Caption, Button->parentWidget()), 0, 1, 1, 2);
  G->addWidget(Wrapped(Text, Button->parentWidget()), 1, 1, 1, 2);
  G->setColumnStretch(2, 1);
  G->setHorizontalSpacing(8);
  return G;
}

// A found log's row only, not a recent file's: not saved with the recent
// files.
constexpr int FoundOnlyRole = Qt::UserRole + 1;

QString SizeText(uint64_t Bytes) {
  if (Bytes < 1024)
    return QStringLiteral("%1 bytes").arg(Bytes);
  if (Bytes < 1024 * 1024)
    return QStringLiteral("%1 KB").arg(static_cast<double>(Bytes) / 1024, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(static_cast<double>(Bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

TFilePage::TFilePage(QWidget* Parent) : QWidget(Parent) {
  auto* Top = new QVBoxLayout(this);

  auto* Head = new QHBoxLayout;
  auto* Intro = new QVBoxLayout;
  Intro->addWidget(PageTitle(QStringLiteral("Welcome to Kelvo!"), this));
  Intro->addWidget(Wrapped(
      QStringLiteral(
          "Enter the path and file name of the Dark Age of Camelot chat.log file.  This file is by "
          "default called chat.log and is in the \\Mythic\\Camelot\\ directory.  Once you have "
          "entered the file location, select a parsing mode by clicking one of the buttons below."),
      this));
  Head->addLayout(Intro, 1);
  imgKelvo = new QLabel(this);
  imgKelvo->setPixmap(KelvoPicture());
  imgKelvo->setFixedSize(115, 100);
  Head->addWidget(imgKelvo, 0, Qt::AlignTop | Qt::AlignRight);
  Top->addLayout(Head);

  auto* FileRow = new QHBoxLayout;
  cbxFileName = new QComboBox(this);
  cbxFileName->setEditable(true);
  cbxFileName->setInsertPolicy(QComboBox::NoInsert);
  // The list shows each found log's details in columns beside its name;
  // the box itself takes the name only.
  FNames = new QStandardItemModel(0, ColumnCount, this);
  FNames->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Launcher"),
                                     QStringLiteral("Prefix"), QStringLiteral("Size"),
                                     QStringLiteral("Last written")});
  cbxFileName->setModel(FNames);
  cbxFileName->setModelColumn(colFile);
  auto* NameView = new QTreeView(cbxFileName);
  NameView->setRootIsDecorated(false);
  NameView->setUniformRowHeights(true);
  NameView->setAllColumnsShowFocus(true);
  NameView->setSelectionBehavior(QAbstractItemView::SelectRows);
  NameView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  NameView->header()->setStretchLastSection(false);
  cbxFileName->setView(NameView);
  // The recent names are offered in a list under the box, never written into
  // it: what the user typed is what gets opened. Case-sensitive, as the file
  // system is (it also keeps Enter from replacing the text by an entry that
  // differs in case only).
  cbxFileName->completer()->setCompletionMode(QCompleter::PopupCompletion);
  cbxFileName->completer()->setCaseSensitivity(Qt::CaseSensitive);
  connect(cbxFileName, &QComboBox::activated, this, [this](int Index) {
    FNameBytes = cbxFileName->itemData(Index).toByteArray().toStdString();
    FNameShown = cbxFileName->itemText(Index);
  });
  SetFileName(DefaultFileName);
  FileRow->addWidget(cbxFileName, 1);
  btnFileBrowse = new QPushButton(QStringLiteral("Browse for file"), this);
  FileRow->addWidget(btnFileBrowse);
  Top->addLayout(FileRow);
  lblStatus = new QLabel(this);
  {
    QPalette P = lblStatus->palette();
    P.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x20));
    lblStatus->setPalette(P);
  }
  lblStatus->setWordWrap(true);
  lblStatus->hide();
  Top->addWidget(lblStatus);
  lblRelaunch = Grey(this);
  lblRelaunch->setWordWrap(true);
  lblRelaunch->setToolTip(
      QStringLiteral("What Kelvo runs to start the game again after a lost connection"));
  lblRelaunch->hide();
  Top->addWidget(lblRelaunch);
  connect(cbxFileName, &QComboBox::editTextChanged, this, [this] { ShowStatus(QString()); });

  auto* VersionRow = new QHBoxLayout;
  // The account password typed when the game is started again after a lost
  // connection; it is never shown, so the page offers only a way to set it.
  btnGamePassword = new QPushButton(QStringLiteral("Game Password..."), this);
  btnGamePassword->setToolTip(
      QStringLiteral("The account password Kelvo types when it starts the game again"));
  VersionRow->addWidget(btnGamePassword);
  btnCheckConnection = new QPushButton(QStringLiteral("Check the game connection"), this);
  btnCheckConnection->setToolTip(
      QStringLiteral("Finds the game, its Wine and the key helper, and tells how each kind of "
                     "key would reach the game; sends no key"));
  VersionRow->addWidget(btnCheckConnection);
  lblVersion = Grey(this);
  lblVersion->setAlignment(Qt::AlignRight);
  VersionRow->addWidget(lblVersion, 1);
  Top->addLayout(VersionRow);
  Top->addWidget(SunkenRule(this));

  btnParseAll = BigButton(0, this);
  auto* All =
      Group(btnParseAll, QStringLiteral("Parse entire chat log file"),
            QStringLiteral("Open the chat log and parse the entire file from start to finish."));
  lblFullFileName = Grey(this);
  lblFilePos = Grey(this);
  All->addWidget(new QLabel(QStringLiteral("File name"), this), 2, 1);
  All->addWidget(lblFullFileName, 2, 2);
  All->addWidget(new QLabel(QStringLiteral("File position"), this), 3, 1);
  All->addWidget(lblFilePos, 3, 2);
  auto* ProgressRow = new QHBoxLayout;
  prbParse = new QProgressBar(this);
  prbParse->setRange(0, 1000);
  prbParse->setValue(0);
  prbParse->setTextVisible(true);
  prbParse->setFormat(QString());
  prbParse->setToolTip(QStringLiteral("How much of the chat log the parse has read, and how fast"));
  ProgressRow->addWidget(prbParse, 1);
  btnCancelParse = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancelParse->setToolTip(QStringLiteral("Stop parsing; the figures keep what was read so far"));
  btnCancelParse->setEnabled(false);
  ProgressRow->addWidget(btnCancelParse);
  All->addLayout(ProgressRow, 4, 1, 1, 2);
  Top->addLayout(All);

  btnTailFile = BigButton(1, this);
  btnTailFile->setCheckable(true);
  auto* Follow = Group(
      btnTailFile, QStringLiteral("Watch the log file for changes"),
      QStringLiteral("Use this mode to follow the log file as it is written by DAoC for "
                     "up-to-the-second information.  This is best used from another computer to "
                     "assist you as you play."));
  lblPollFileName = Grey(this);
  lblFileSize = Grey(this);
  Follow->addWidget(new QLabel(QStringLiteral("File name"), this), 2, 1);
  Follow->addWidget(lblPollFileName, 2, 2);
  Follow->addWidget(new QLabel(QStringLiteral("File size"), this), 3, 1);
  Follow->addWidget(lblFileSize, 3, 2);
  Top->addLayout(Follow);

  SpeedButton4 = BigButton(2, this);
  auto* Sessions = Group(
      SpeedButton4, QStringLiteral("Examine one log file session"),
      QStringLiteral("Chat log sessions are started and stopped every time you enable and disable "
                     "the log from inside of DAoC.  Select the session you want to examine from "
                     "the list below and hit the button to the left. COMING SOON!"));
  auto* SessionRow = new QHBoxLayout;
  lstSessions = new QListWidget(this);
  lstSessions->setMaximumHeight(60);
  SessionRow->addWidget(lstSessions, 1);
  btnRefreshSessionList = new QToolButton(this);
  btnRefreshSessionList->setText(QStringLiteral("R"));
  btnRefreshSessionList->setToolTip(QStringLiteral("Refresh session list"));
  SessionRow->addWidget(btnRefreshSessionList, 0, Qt::AlignTop);
  Sessions->addLayout(SessionRow, 2, 1, 2, 2);
  Top->addLayout(Sessions);
  // The session group has no behaviour yet: all of it is disabled.
  for (QWidget* W : {static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(lstSessions),
                     static_cast<QWidget*>(btnRefreshSessionList)})
    W->setEnabled(false);
  for (int I = 0; I < Sessions->count(); ++I)
    if (QWidget* W = Sessions->itemAt(I)->widget())
      W->setEnabled(false);
  Top->addStretch(1);
}

std::string TFilePage::FileName() const {
  const QString Text = cbxFileName->currentText();
  if (Text == FNameShown)
    return FNameBytes;
  // An entry chosen without the list's signal (typed in full, or set by code).
  const int Index = cbxFileName->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (Index >= 0)
    return cbxFileName->itemData(Index).toByteArray().toStdString();
  return FileNameBytes(Text);
}

void TFilePage::SetFileName(const std::string& Name) {
  FNameBytes = Name;
  FNameShown = FileNameText(Name);
  cbxFileName->setEditText(FNameShown);
}

std::vector<std::string> TFilePage::RecentFiles() const {
  std::vector<std::string> Names;
  for (int I = 0; I < cbxFileName->count(); ++I)
    if (!cbxFileName->itemData(I, FoundOnlyRole).toBool())
      Names.push_back(cbxFileName->itemData(I).toByteArray().toStdString());
  return Names;
}

void TFilePage::SetRecentFiles(const std::vector<std::string>& Names) {
  FillNameList(Names);
}

void TFilePage::SetFoundLogs(std::vector<TFoundLog> Logs) {
  FFound = std::move(Logs);
  FillNameList(RecentFiles());
}

void TFilePage::FillNameList(const std::vector<std::string>& Recent) {
  const std::string Bytes = FileName();
  const QString Text = cbxFileName->currentText();
  cbxFileName->clear(); // also empties the text, which is why it is given back
  const auto Add = [this](const std::string& Name, bool FoundOnly) {
    const int Row = cbxFileName->count();
    cbxFileName->addItem(FileNameText(Name),
                         QByteArray(Name.data(), static_cast<qsizetype>(Name.size())));
    cbxFileName->setItemData(Row, FoundOnly, FoundOnlyRole);
    const auto Found = std::find_if(FFound.begin(), FFound.end(),
                                    [&](const TFoundLog& L) { return L.Path == Name; });
    if (Found == FFound.end())
      return;
    auto* Launcher = new QStandardItem(QString::fromLatin1(LauncherName(Found->Prefix.Launcher)));
    // The game's name in the launcher, where it keeps one.
    Launcher->setToolTip(QString::fromUtf8(Found->Prefix.Title.c_str()));
    FNames->setItem(Row, colLauncher, Launcher);
    FNames->setItem(Row, colPrefix, new QStandardItem(FileNameText(Found->Prefix.Path)));
    FNames->setItem(Row, colSize, new QStandardItem(SizeText(Found->Bytes)));
    FNames->setItem(Row, colWritten,
                    new QStandardItem(QDateTime::fromSecsSinceEpoch(Found->Modified)
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  };
  for (const std::string& Name : Recent)
    Add(Name, false);
  for (const TFoundLog& L : FFound)
    if (std::find(Recent.begin(), Recent.end(), L.Path) == Recent.end())
      Add(L.Path, true);
  cbxFileName->setEditText(Text);
  FNameBytes = Bytes;
  FNameShown = Text;
}

void TFilePage::ShowRelaunchCommand(const QString& Command) {
  lblRelaunch->setText(Command.isEmpty() ? QString() : QStringLiteral("Relaunch runs: ") + Command);
  lblRelaunch->setVisible(!Command.isEmpty());
}

void TFilePage::SetFileLabel(TFileLabel Label, const std::string& Text, bool PaintNow) {
  QLabel* L = nullptr;
  switch (Label) {
  case TFileLabel::FullFileName:
    L = lblFullFileName;
    break;
  case TFileLabel::FilePos:
    L = lblFilePos;
    break;
  case TFileLabel::PollFileName:
    L = lblPollFileName;
    break;
  case TFileLabel::FileSize:
    L = lblFileSize;
    break;
  }
  L->setText(FileNameText(Text));
  if (PaintNow)
    L->repaint();
}

void TFilePage::ShowParseProgress(const TParseProgress& Progress) {
  const double Share =
      Progress.Size > 0 ? std::min(1.0, static_cast<double>(Progress.Done) / Progress.Size) : 1.0;
  prbParse->setValue(static_cast<int>(Share * 1000));
  const double MBps = Progress.BytesPerSecond / 1e6;
  prbParse->setFormat(Progress.Running && Progress.Done == 0
                          ? QStringLiteral("Parsing...")
                          : QStringLiteral("%1% at %2 MB/s")
                                .arg(static_cast<int>(Share * 100))
                                .arg(MBps, 0, 'f', MBps < 10 ? 1 : 0));
  btnCancelParse->setEnabled(Progress.Running);
}

void TFilePage::ShowStatus(const QString& Text) {
  lblStatus->setText(Text);
  lblStatus->setVisible(!Text.isEmpty());
}

} // namespace kelvo
