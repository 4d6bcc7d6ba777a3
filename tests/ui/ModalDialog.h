#pragma once
// Acting on the list dialog while it runs its own modal event loop.
#include "ui/ListDialog.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::test {

// Runs Act on the list dialog as soon as it is shown modally; Act must close it.
inline void WhenShown(std::function<void(TfrmListDialog&)> Act) {
  QTimer::singleShot(0, [Act] {
    auto* D = qobject_cast<TfrmListDialog*>(QApplication::activeModalWidget());
    if (!D) {
      ADD_FAILURE() << "no list dialog is shown";
      return;
    }
    Act(*D);
    if (D->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      D->reject();
    }
  });
}

} // namespace kelvo::test
