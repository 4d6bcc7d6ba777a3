#pragma once
// The File page: where the chat log is named and the parsing mode chosen.
// Its buttons' handlers belong to the main window.
#include "automation/PageViews.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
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
  // The bytes of the name last set, and the text shown for them.
  std::string FNameBytes;
  QString FNameShown;
};

} // namespace kelvo
