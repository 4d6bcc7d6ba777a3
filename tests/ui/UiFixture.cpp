#include "UiFixture.h"

#include <QPlainTextEdit>

namespace kelvo::test {

std::vector<std::string> TWindowTest::LogLines() const {
  std::vector<std::string> Lines;
  for (const QString& L : Main->memLog->toPlainText().split(QLatin1Char('\n')))
    Lines.push_back(L.toLatin1().toStdString());
  return Lines;
}

} // namespace kelvo::test
