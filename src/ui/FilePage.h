#pragma once
// The File page: where the chat log is named and the parsing mode chosen.
// Its buttons' handlers belong to the main window.
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kelvo {

class TFilePage final : public QWidget {
  Q_OBJECT

public:
  explicit TFilePage(QWidget* Parent = nullptr);

  // The text cbxFileName holds at creation.
  static const char* const DefaultFileName;

  QLabel* imgKelvo = nullptr;
  QComboBox* cbxFileName = nullptr;
  QPushButton* btnFileBrowse = nullptr;
  QLabel* lblVersion = nullptr;
  QToolButton* btnParseAll = nullptr;
  QLabel* lblFullFileName = nullptr;
  QLabel* lblFilePos = nullptr;
  QToolButton* btnTailFile = nullptr;
  QLabel* lblPollFileName = nullptr;
  QLabel* lblFileSize = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QListWidget* lstSessions = nullptr;
  QToolButton* btnRefreshSessionList = nullptr;
};

} // namespace kelvo
