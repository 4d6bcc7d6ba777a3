#include "ui/ErrorDisplay.h"

#include "ui/Widgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>

namespace kelvo {

namespace {
std::function<void(const std::string&)>& Display() {
  static std::function<void(const std::string&)> D;
  return D;
}
} // namespace

void ShowError(const std::string& Text) {
  if (Display()) {
    Display()(Text);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Kelvo"), Latin1(Text));
}

void SetErrorDisplay(std::function<void(const std::string&)> D) {
  Display() = std::move(D);
}

bool Guarded(const std::function<void()>& Action) {
  try {
    Action();
    return true;
  } catch (const std::exception& E) {
    ShowError(E.what());
  } catch (...) {
    ShowError("Unknown error");
  }
  return false;
}

} // namespace kelvo
