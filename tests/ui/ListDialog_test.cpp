/*
 * Checks the list dialog from two sides: what it holds once entries are added, and what Execute
 * and SelectedItem give after each way of closing it. The second part is a table of cases, each
 * with a new dialog. The action is handed to WhenShown before Execute is called, because Execute
 * returns only when the dialog has closed. Once the dialog is up, the callback makes the selection
 * and then does what closes it.
 */
#include "ModalDialog.h"
#include "ui/ListDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvo::test {
namespace {

TEST(ListDialog, StartsWithItsCaptionAndTheEntriesInTheOrderAdded) {
  TfrmListDialog D;
  EXPECT_EQ(D.windowTitle().toStdString(), "Select an item");
  EXPECT_EQ(D.windowType(), Qt::Tool);
  EXPECT_EQ(D.btnCancel->text().toStdString(), "C&ancel");
  EXPECT_TRUE(D.btnOK->isDefault());
  // The second "orc" shows that equal entries are neither merged nor sorted together.
  for (const char* T : {"orc", "goblin", "orc", "D\xFBn Crauchon"})
    D.AddItem(T);
  ASSERT_EQ(D.lstItems->count(), 4);
  EXPECT_EQ(D.lstItems->item(0)->text().toStdString(), "orc");
  EXPECT_EQ(D.lstItems->item(1)->text().toStdString(), "goblin");
  EXPECT_EQ(D.lstItems->item(2)->text().toStdString(), "orc");
  EXPECT_EQ(D.SelectedItem(), "");
  // Latin-1 bytes come back as they went in.
  D.lstItems->setCurrentRow(3);
  EXPECT_EQ(D.SelectedItem(), "D\xFBn Crauchon");
}

TEST(ListDialog, WaysOfClosingItGiveTheResultAndTheChoice) {
  // The entry's place is known only once the list is laid out, so this is called from within an
  // action and not while the table is built.
  const auto Row = [](TfrmListDialog& D, int I) {
    return D.lstItems->visualItemRect(D.lstItems->item(I)).center();
  };
  const auto BelowLast = [](TfrmListDialog& D) {
    const QRect Last = D.lstItems->visualItemRect(D.lstItems->item(D.lstItems->count() - 1));
    // A point 40 pixels under the last entry, on the empty part of the list.
    return QPoint(Last.left() + 10, Last.bottom() + 40);
  };
  const auto DoubleClick = [](TfrmListDialog& D, QPoint At) {
    // A user's double click begins with a plain click, so that is sent first. Item views take the
    // mouse on their viewport, not on the list itself.
    QTest::mouseClick(D.lstItems->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(D.lstItems->viewport(), Qt::LeftButton, {}, At);
  };
  struct {
    const char* Name;
    std::vector<std::string> Items;
    int Selected; // -1: none
    std::function<void(TfrmListDialog&)> Act;
    bool Result;
    std::string Choice;
  } const Cases[] = {
      {"OK on an empty list", {}, -1, [](TfrmListDialog& D) { D.btnOK->click(); }, true, ""},
      {"OK without a selection",
       {"a", "b"},
       -1,
       [](TfrmListDialog& D) { D.btnOK->click(); },
       true,
       ""},
      {"OK with a selection",
       {"a", "b"},
       1,
       [](TfrmListDialog& D) { D.btnOK->click(); },
       true,
       "b"},
      {"Enter presses OK",
       {"a", "b"},
       0,
       [](TfrmListDialog& D) { QTest::keyClick(D.lstItems, Qt::Key_Return); },
       true,
       "a"},
      {"double click on an entry",
       {"a", "b", "c"},
       -1,
       [&](TfrmListDialog& D) { DoubleClick(D, Row(D, 1)); },
       true,
       "b"},
      {"double click below the last entry",
       {"a", "b", "c"},
       2,
       [&](TfrmListDialog& D) { DoubleClick(D, BelowLast(D)); },
       true,
       "c"},
      {"double click below the last entry, nothing selected",
       {"a", "b"},
       -1,
       [&](TfrmListDialog& D) { DoubleClick(D, BelowLast(D)); },
       true,
       ""},
      {"Escape",
       {"a", "b"},
       1,
       [](TfrmListDialog& D) { QTest::keyClick(D.lstItems, Qt::Key_Escape); },
       false,
       "b"},
      {"Cancel", {"a", "b"}, 1, [](TfrmListDialog& D) { D.btnCancel->click(); }, false, "b"},
      {"the close box", {"a"}, 0, [](TfrmListDialog& D) { D.close(); }, false, "a"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TfrmListDialog D;
    for (const std::string& I : C.Items)
      D.AddItem(I);
    WhenShown([&C](TfrmListDialog& Shown) {
      if (C.Selected >= 0)
        Shown.lstItems->setCurrentRow(C.Selected);
      C.Act(Shown);
    });
    EXPECT_EQ(D.Execute(), C.Result);
    // The selection can still be read after a refusal: Escape with row 1 selected gives false and
    // "b". A caller must therefore go by the result of Execute, not by whether the choice is
    // empty.
    EXPECT_EQ(D.SelectedItem(), C.Choice);
  }
}

} // namespace
} // namespace kelvo::test
