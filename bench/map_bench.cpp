// The Map page's share of a location report, on Qt's offscreen platform with
// the sample maps: the zone's maps read, the selector filled, the labels
// written and the view scrolled. Arg 0: every report in one zone, so the
// picture is read once; arg 1: reports alternate between two zones, so each
// one reads its picture from disk, which the first case saves.
#include "ScratchRun.h"
#include "chatparse/ChatParse.h"
#include "platform/fake/FakeClock.h"
#include "ui/MapPage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

void BM_LocationReport(benchmark::State& State) {
  std::filesystem::copy(KELVO_SOURCE_DIR "/data/maps", "maps",
                        std::filesystem::copy_options::overwrite_existing |
                            std::filesystem::copy_options::recursive);
  kelvo::TFakeClock Clock;
  kelvo::TDAOCChatParser Parser(Clock);
  kelvo::TMapPage Page(Parser.ZoneMaps);
  Page.resize(557, 470);
  Page.show();
  const bool Alternate = State.range(0) != 0;
  int32_t I = 0;
  for (auto _ : State) {
    ++I;
    Page.LoadZoneMaps(Alternate && I % 2 ? "Black_Mountains_South" : "Camelot_Hills");
    Page.ShowMapPosition(20000 + I % 1000, 30000 + I % 700);
  }
  if (Page.Position.CurrentMapFile.empty())
    State.SkipWithError("no map picture was shown");
}
BENCHMARK(BM_LocationReport)->Arg(0)->Arg(1);

} // namespace

int main(int Argc, char** Argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication App(Argc, Argv);
  return kelvo::bench::RunBenchmarksInScratchFolder(Argc, Argv);
}
