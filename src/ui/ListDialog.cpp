#include "ui/ListDialog.h"

#include "ui/ErrorDisplay.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace kelvo {

namespace {

// Rows as tight as the dialog's small font allows.
class TRowHeightDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize S = QStyledItemDelegate::sizeHint(Option, Index);
    S.setHeight(14);
    return S;
  }
};

// itemDoubleClicked is not raised below the last entry, yet a double click
// there still means OK with the entry chosen so far; so a press there keeps
// the selection, and the view's own handling runs before OnDblClick so that
// a double click on an entry has selected it.
class TItemList final : public QListWidget {
public:
  using QListWidget::QListWidget;
  std::function<void()> OnDblClick;

protected:
  void mousePressEvent(QMouseEvent* Event) override {
    if (!indexAt(Event->position().toPoint()).isValid()) {
      setFocus(Qt::MouseFocusReason);
      Event->accept();
      return;
    }
    QListWidget::mousePressEvent(Event);
  }
  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    QListWidget::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton && OnDblClick)
      OnDblClick();
  }
};

} // namespace

TfrmListDialog::TfrmListDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("frmListDialog"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Select an item"));
  setFont(PageFont(11));
  resize(353, 530);
  setSizeGripEnabled(true);

  auto* Top = new QVBoxLayout(this);
  Top->setContentsMargins(0, 0, 0, 0);
  Top->setSpacing(0);
  auto* List = new TItemList(this);
  List->OnDblClick = [this] { Guarded([this] { lstItemsDblClick(); }); };
  lstItems = List;
  lstItems->setObjectName(QStringLiteral("lstItems"));
  lstItems->setSelectionMode(QAbstractItemView::SingleSelection);
  lstItems->setSortingEnabled(false);
  lstItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstItems->setUniformItemSizes(true);
  lstItems->setItemDelegate(new TRowHeightDelegate(lstItems));
  Top->addWidget(lstItems, 1);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(31);
  auto* Buttons = new QHBoxLayout(Panel1);
  Buttons->setContentsMargins(4, 3, 4, 3);
  Buttons->addStretch(1);
  btnOK = FixedButton("btnOK", QStringLiteral("OK"), 75, 25, Panel1);
  btnOK->setDefault(true);
  Buttons->addWidget(btnOK);
  btnCancel = FixedButton("btnCancel", QStringLiteral("C&ancel"), 75, 25, Panel1);
  btnCancel->setAutoDefault(false);
  Buttons->addWidget(btnCancel);
  Buttons->addStretch(1);
  Top->addWidget(Panel1);

  connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { accept(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { reject(); }); });
}

void TfrmListDialog::AddItem(const std::string& Text) {
  lstItems->addItem(Latin1(Text));
}

bool TfrmListDialog::Execute() {
  return exec() == QDialog::Accepted;
}

std::string TfrmListDialog::SelectedItem() const {
  const QList<QListWidgetItem*> Selected = lstItems->selectedItems();
  if (Selected.isEmpty())
    return "";
  return Selected.front()->text().toLatin1().toStdString();
}

void TfrmListDialog::lstItemsDblClick() {
  btnOK->click();
}

void TfrmListDialog::keyPressEvent(QKeyEvent* Event) {
  // Escape goes through the Cancel button, like a press of it.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    btnCancel->click();
    return;
  }
  QDialog::keyPressEvent(Event);
}

} // namespace kelvo
