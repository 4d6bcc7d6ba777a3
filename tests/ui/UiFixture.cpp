/*
 * Turns what a window shows into plain strings that tests can compare. PageFigures walks the
 * labels of the pages, then the style grid, the experience bars and the quality chart, and files
 * the texts by key in one map, with Values flattening the bar sets. LogLines gives the debug log
 * in single-byte text, as Text does for labels.
 */
#include "UiFixture.h"

#include "ui/CombatPage.h"
#include "ui/TaskPage.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace kelvo::test {

std::vector<std::string> TWindowTest::LogLines() const {
  std::vector<std::string> Lines;
  // Empty pieces are kept, so an empty log gives one empty line, not none.
  for (const QString& L : Main->DebugLogText().split(QLatin1Char('\n')))
    Lines.push_back(L.toLatin1().toStdString());
  return Lines;
}

namespace {
std::string Values(const QBarSet& Set) {
  std::string S;
  // A height of 2 becomes "2.000000 ".
  for (int I = 0; I < Set.count(); ++I)
    S += std::to_string(Set.at(I)) + " ";
  return S;
}
} // namespace

std::map<std::string, std::string> PageFigures(TfrmMain& W) {
  std::map<std::string, std::string> F;
  for (const int Page : {TfrmMain::pgCombat, TfrmMain::pgTasking, TfrmMain::pgMap, TfrmMain::pgFile,
                         TfrmMain::pgDrops}) {
    // Starts over on each page, so labels without a name are keyed "#0", "#1" by their order
    // there.
    int Unnamed = 0;
    for (const QLabel* L : W.nbkMain->widget(Page)->findChildren<QLabel*>()) {
      const std::string Name = L->objectName().isEmpty() ? "#" + std::to_string(Unnamed++)
                                                         : L->objectName().toStdString();
      F[std::to_string(Page) + " " + Name] = Text(L);
    }
  }

  const TCombatPage& C = *W.CombatPage;
  const TStyleGrid& G = *C.grdOutAttacks;
  F["grid rows"] = std::to_string(G.RowCount());
  for (int Row = 0; Row < G.RowCount(); ++Row)
    for (int Col = 0; Col < 2; ++Col) {
      std::string Cell;
      for (const auto& T : C.grdOutAttacksCell(Col, Row, G.CellRect(Col, Row)).Texts)
        Cell += T.Text + "@" + std::to_string(T.X) + "," + std::to_string(T.Y) + " ";
      F["grid " + std::to_string(Row) + "," + std::to_string(Col)] = Cell;
    }
  F["experience bars"] = Values(*C.srsExperience);

  const TTaskPage& T = *W.TaskPage;
  for (const QBarSet* S : T.srsQuality->barSets())
    F["quality bars"] += Values(*S);
  F["quality title"] = T.chtQuality->chart()->title().toStdString();
  for (int I = 0; I < 7; ++I) {
    // Fresh for each mark, so one the getter leaves alone is recorded as empty instead of
    // repeating the mark before.
    QString Mark;
    T.srsQualityGetMarkText(I, Mark);
    F["quality mark " + std::to_string(I)] = Mark.toStdString();
  }
  return F;
}

} // namespace kelvo::test
