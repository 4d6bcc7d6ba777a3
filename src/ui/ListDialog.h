#pragma once
// A small modal window that lists texts and lets the user pick one. It knows
// nothing about what the texts mean; the caller fills it, shows it and reads
// the choice.
#include <QDialog>

#include <string>

QT_BEGIN_NAMESPACE
class QListWidget;
class QPushButton;
class QWidget;
QT_END_NAMESPACE

namespace kelvo {

class TfrmListDialog final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmListDialog(QWidget* Parent = nullptr);

  // Appends Text (Latin-1 bytes) as the last entry; duplicates are kept.
  void AddItem(const std::string& Text);
  // Shows the window modally; true when it was closed with OK.
  bool Execute();
  // The selected entry in Latin-1 bytes, or "" when none is selected.
  std::string SelectedItem() const;

  // A double click anywhere in the list presses OK.
  void lstItemsDblClick();

  QListWidget* lstItems = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

} // namespace kelvo
