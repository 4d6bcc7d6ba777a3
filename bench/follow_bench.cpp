// Follow mode in the window, on Qt's offscreen platform: one check timer tick
// that reads a large block just appended to a followed chat log (the game
// writing fast, or Kelvo catching up), pages and debug log included. The
// argument is the appended size in MB; compare the CPU time per MB across
// sizes: it should stay flat as the block grows.
#include "LogGenerator.h"
#include "RealisticLog.h"

#include "platform/fake/FakePlatform.h"
#include "ui/CombatPage.h"
#include "ui/FilePage.h"
#include "ui/Main.h"

#include <QApplication>
#include <QBarSet>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include "Resident.h"
#include "ScratchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void BM_FollowTickAppended(benchmark::State& State) {
  const size_t Bytes = static_cast<size_t>(State.range(0)) << 20;
  std::string Block;
  kelvo::bench::TLogGenerator Gen(1000);
  Gen.Generate(Block, Bytes);
  const std::string Log = std::filesystem::absolute("chat.log");
  kelvo::TFakePlatform Fakes;
  Fakes.Keyboard.IsAvailable = false; // nothing is typed anywhere
  for (auto _ : State) {
    State.PauseTiming();
    std::ofstream(Log, std::ios::binary | std::ios::trunc).close();
    auto Main =
        std::make_unique<kelvo::TfrmMain>(Fakes.Platform(), std::filesystem::absolute("kelvo.ini"));
    Main->show();
    Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    Main->FilePage->btnTailFile->click();
    QApplication::processEvents();
    std::ofstream(Log, std::ios::binary | std::ios::app) << Block;
    State.ResumeTiming();

    Main->tmrCheckTimer();
    QApplication::processEvents(); // the layout and painting the tick asked for

    State.PauseTiming();
    Main.reset();
    QApplication::processEvents();
    State.ResumeTiming();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Block.size()));
}
BENCHMARK(BM_FollowTickAppended)
    ->Arg(5)
    ->Arg(20)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Following for hours, in minutes: the game writes 20 lines a second of a
// player's log (50 kinds of enemies and 300 items, so that the statistics,
// which grow with the names in the log, are full early), one tick a second.
// Arg: the ticks, each of 20 lines. The resident set is taken after the
// first eighth of them (the "first hour"), halfway and at the end. What
// still grows in the second half, over the 504,000 lines of 7 more hours at
// 20 lines a second, must stay under 20 MB.
void BM_FollowSoak(benchmark::State& State) {
  const int Ticks = static_cast<int>(State.range(0));
  constexpr int LinesPerTick = 20;
  const std::string Log = std::filesystem::absolute("chat.log");
  kelvo::TFakePlatform Fakes;
  Fakes.Keyboard.IsAvailable = false;
  for (auto _ : State) {
    State.PauseTiming();
    std::ofstream(Log, std::ios::binary | std::ios::trunc).close();
    std::filesystem::remove("Items.ini");
    kelvo::bench::TRealisticLogGenerator Gen(50, kelvo::bench::TRealisticLogGenerator::DefaultSeed,
                                             300);
    std::string Text;
    Gen.Generate(Text, static_cast<size_t>(Ticks) * LinesPerTick * 90);
    auto Main =
        std::make_unique<kelvo::TfrmMain>(Fakes.Platform(), std::filesystem::absolute("kelvo.ini"));
    Main->show();
    Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
    Main->FilePage->btnTailFile->click();
    QApplication::processEvents();
    State.ResumeTiming();

    size_t At = 0;
    double First = 0, Half = 0;
    int64_t Lines = 0, FirstLines = 0, HalfLines = 0;
    for (int T = 0; T < Ticks && At < Text.size(); ++T) {
      size_t End = At;
      for (int L = 0; L < LinesPerTick && End < Text.size(); ++L, ++Lines)
        End = Text.find('\n', End) + 1;
      std::ofstream(Log, std::ios::binary | std::ios::app) << Text.substr(At, End - At);
      At = End;
      Main->tmrCheckTimer();
      QApplication::processEvents();
      if (T + 1 == Ticks / 8) {
        First = kelvo::bench::ResidentBytes();
        FirstLines = Lines;
      }
      if (T + 1 == Ticks / 2) {
        Half = kelvo::bench::ResidentBytes();
        HalfLines = Lines;
      }
    }
    const double Last = kelvo::bench::ResidentBytes();
    State.PauseTiming();
    const double PerThousand = (Last - First) / static_cast<double>(Lines - FirstLines) * 1000;
    State.counters["lines"] = static_cast<double>(Lines);
    State.counters["rss_first_MB"] = First / 1e6;
    State.counters["rss_end_MB"] = Last / 1e6;
    State.counters["growth_KB_per_1000_lines"] = PerThousand / 1e3;
    // The second half alone: what goes on growing once the statistics and
    // the debug log are full.
    State.counters["late_growth_KB_per_1000_lines"] =
        (Last - Half) / static_cast<double>(Lines - HalfLines);
    State.counters["growth_MB_per_8h_at_20_per_s"] = PerThousand * 576.0 / 1e6;
    State.counters["late_growth_MB_per_7h_at_20_per_s"] =
        (Last - Half) / static_cast<double>(Lines - HalfLines) * 504000 / 1e6;
    State.counters["experience_bars"] = Main->CombatPage->srsExperience->count();
    Main->DebugLogText(); // what the page would show
    State.counters["debug_lines"] = Main->memLog->blockCount();
    Main.reset();
    QApplication::processEvents();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_FollowSoak)->Arg(8000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  return kelvo::bench::RunBenchmarksInScratchFolder(argc, argv);
}
