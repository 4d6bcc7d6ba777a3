// Follow mode in the window, on Qt's offscreen platform: one check timer tick
// that reads a large block just appended to a followed chat log (the game
// writing fast, or Kelvo catching up), pages and debug log included. The
// argument is the appended size in MB; compare the CPU time per MB across
// sizes: it should stay flat as the block grows.
#include "LogGenerator.h"

#include "platform/fake/FakePlatform.h"
#include "ui/FilePage.h"
#include "ui/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>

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

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  return kelvo::bench::RunBenchmarksInScratchFolder(argc, argv);
}
