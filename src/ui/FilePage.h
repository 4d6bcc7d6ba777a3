#pragma once
// The File page: where the chat log is named and the parsing mode chosen.
// Its buttons' handlers belong to the main window.
#include "automation/GameLogs.h"
#include "automation/PageViews.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QStandardItemModel;
class QPushButton;
class QToolButton;

namespace kelvo {

class TFilePage final : public QWidget, public TFileView {
  Q_OBJECT

public:
  explicit TFilePage(QWidget* Parent = nullptr);

  // The text cbxFileName holds at creation.
  static const char* const DefaultFileName;

  // File names are the system's bytes, which need not be valid text. The
  // name in cbxFileName: the bytes it was set from (SetFileName, or a recent
  // entry) while it still shows them, else its text as the system encodes it.
  std::string FileName() const;
  void SetFileName(const std::string& Name);
  // The recent files in cbxFileName's list, most recent first; setting them
  // keeps the name in the box.
  std::vector<std::string> RecentFiles() const;
  void SetRecentFiles(const std::vector<std::string>& Names);
  // The game's logs found in the Wine prefixes, listed after the recent
  // files (those among them show their details in place), newest first,
  // each with its launcher, prefix, size and time last written. The name in
  // the box is kept.
  void SetFoundLogs(std::vector<TFoundLog> Logs);
  const std::vector<TFoundLog>& FoundLogs() const { return FFound; }
  // The columns of cbxFileName's list.
  enum TColumn { colFile, colLauncher, colPrefix, colSize, colWritten, ColumnCount };

  // What a relaunch after a lost connection would run for the named log
  // ("" hides it).
  void ShowRelaunchCommand(const QString& Command);

  // TFileView
  void SetFileLabel(TFileLabel Label, const std::string& Text, bool PaintNow) override;
  void ShowParseProgress(const TParseProgress& Progress) override;

  // A word for the player under the name box ("" hides it).
  void ShowStatus(const QString& Text);

  QLabel* imgKelvo = nullptr;
  QComboBox* cbxFileName = nullptr;
  QPushButton* btnFileBrowse = nullptr;
  QPushButton* btnGamePassword = nullptr;
  QPushButton* btnCheckConnection = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblRelaunch = nullptr;
  QToolButton* btnParseAll = nullptr;
  QLabel* lblFullFileName = nullptr;
  QLabel* lblFilePos = nullptr;
  // The share of the file a whole-file parse has read, and its speed; Cancel
  // ends the parse (enabled only while one runs).
  QProgressBar* prbParse = nullptr;
  QPushButton* btnCancelParse = nullptr;
  QToolButton* btnTailFile = nullptr;
  QLabel* lblPollFileName = nullptr;
  QLabel* lblFileSize = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QListWidget* lstSessions = nullptr;
  QToolButton* btnRefreshSessionList = nullptr;

private:
  // Lists Recent, then the found logs that are not among them.
  void FillNameList(const std::vector<std::string>& Recent);

  QStandardItemModel* FNames = nullptr;
  std::vector<TFoundLog> FFound;
  // The bytes of the name last set, and the text shown for them.
  std::string FNameBytes;
  QString FNameShown;
};

} // namespace kelvo
