// The Map page's share of a location report, on Qt's offscreen platform with
// the sample maps: the zone's maps read, the selector filled, the labels
// written and the view scrolled. Arg 0: every report in one zone, so the
// picture is read once; arg 1: reports alternate between two zones, so each
// one reads its picture from disk, which the first case saves. Then the
// found mobs' grid filled with many rows.
#include "Resident.h"
#include "ScratchRun.h"
#include "chatparse/ChatParse.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeServices.h"
#include "ui/MapPage.h"
#include "zones/MobInfoModule.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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

// A mob search's result shown: Arg mobs with one sighting each, as the
// service's answer leaves them in the mobs table, put in the grid and its
// visible rows painted. Counters: the resident memory the table and the grid
// added, per row.
void BM_MobGrid(benchmark::State& State) {
  const auto Rows = static_cast<size_t>(State.range(0));
  kelvo::TFakeClock Clock;
  kelvo::TDAOCChatParser Parser(Clock);
  kelvo::TMapPage Page(Parser.ZoneMaps);
  Page.resize(800, 600);
  Page.show();
  QCoreApplication::processEvents();
  kelvo::TFakeHttp Http;
  kelvo::TdmdMobInfo Store(Http, "/nonexistent/kelvo.ini");
  Page.SetMobInfo(&Store);
  const double Before = kelvo::bench::ResidentBytes();
  {
    std::vector<kelvo::TMobRow> Mobs;
    Mobs.reserve(Rows);
    for (size_t I = 0; I < Rows; ++I)
      Mobs.push_back({{std::to_string(I % 10000), "mob " + std::to_string(I),
                       I % 3 ? "" : "Goblin Chieftain's Guard"},
                      {{{std::to_string(I % 65536), std::to_string(I * 7 % 65536),
                         std::to_string(I % 50 + 1), std::to_string(I % 42)},
                        {}}}});
    Store.dsMobs.Replace(std::move(Mobs));
  }
  const double Table = kelvo::bench::ResidentBytes();
  for (auto _ : State) {
    Page.ShowMobs();
    Page.grdMobs->viewport()->repaint();
    QCoreApplication::processEvents();
  }
  if (Page.grdMobs->model()->rowCount() != static_cast<int>(Rows))
    State.SkipWithError("the grid does not show every mob");
  const double Grid = kelvo::bench::ResidentBytes();
  State.counters["table_bytes_per_row"] = (Table - Before) / static_cast<double>(Rows);
  State.counters["grid_bytes_per_row"] = (Grid - Table) / static_cast<double>(Rows);
  State.counters["rss_growth_MB"] = (Grid - Before) / 1e6;
}
BENCHMARK(BM_MobGrid)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int Argc, char** Argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication App(Argc, Argv);
  return kelvo::bench::RunBenchmarksInScratchFolder(Argc, Argv);
}
