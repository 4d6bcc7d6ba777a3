// A whole-file parse in the window (offscreen, the File page's button, the
// pages refreshed and the window kept painted as a player sees it) against
// kelvo-stats --json on the same generated log. Arg: the log's size in MB.
// BM_WindowParseAll reports its time as a ratio of kelvo-stats' time, which
// must stay at or under 1.2; run both in one invocation, stats first.
#include "LogGenerator.h"
#include "ScratchRun.h"

#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxClock.h"
#include "ui/FilePage.h"
#include "ui/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// By Arg: kelvo-stats' mean wall and CPU (user + system) time, and its best
// CPU time of one run.
std::map<int64_t, double> StatsSeconds, StatsCpuSeconds, StatsBestCpuSeconds;

double ProcessCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// The log of Arg MB, made once per size, with the item values it teaches
// already in Items.ini, so that every run does the same work. With
// KELVO_BENCH_LOGS set, the log is kept in that folder between runs, so that
// a profiler sees the parse and not the making of the log.
std::string LogOf(int64_t MB) {
  std::string Name = "chat-" + std::to_string(MB) + ".log";
  if (const char* Keep = std::getenv("KELVO_BENCH_LOGS"); Keep && *Keep)
    Name = std::string(Keep) + "/" + Name;
  if (!std::filesystem::exists(Name)) {
    std::string Text;
    kelvo::bench::TLogGenerator Gen(1000);
    Gen.Generate(Text, static_cast<size_t>(MB) << 20);
    std::ofstream(Name, std::ios::binary) << Text;
  }
  return std::filesystem::absolute(Name);
}

// Runs kelvo-stats --json on Log; its CPU time is added to CpuSeconds.
bool RunStats(const std::string& Log, double& CpuSeconds) {
  const char* Argv[] = {KELVO_STATS_EXE, "--json", Log.c_str(), nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t Pid = 0;
  const int Err = posix_spawn(&Pid, Argv[0], &Actions, nullptr, const_cast<char**>(Argv), environ);
  posix_spawn_file_actions_destroy(&Actions);
  int Status = 0;
  rusage Usage{};
  if (Err != 0 || wait4(Pid, &Status, 0, &Usage) != Pid)
    return false;
  CpuSeconds += static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

void BM_KelvoStats(benchmark::State& State) {
  const std::string Log = LogOf(State.range(0));
  double Cpu = 0;
  if (!RunStats(Log, Cpu)) { // also the warm-up that writes Items.ini
    State.SkipWithError("kelvo-stats failed");
    return;
  }
  double Total = 0, Best = 1e9;
  Cpu = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const double Before = Cpu;
    if (!RunStats(Log, Cpu))
      State.SkipWithError("kelvo-stats failed");
    Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Best = std::min(Best, Cpu - Before);
  }
  const auto N = static_cast<double>(State.iterations());
  StatsSeconds[State.range(0)] = Total / N;
  StatsCpuSeconds[State.range(0)] = Cpu / N;
  StatsBestCpuSeconds[State.range(0)] = Best;
  State.counters["cpu_s"] = Cpu / N;
  State.SetBytesProcessed(State.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(Log)));
}

void BM_WindowParseAll(benchmark::State& State) {
  const std::string Log = LogOf(State.range(0));
  kelvo::TFakePlatform Fakes;
  kelvo::TLinuxClock Clock; // the real tick count paces the refreshes
  Fakes.Keyboard.IsAvailable = false;
  const kelvo::TPlatform Platform{Clock,       Fakes.Keyboard,  Fakes.Windows, Fakes.Random,
                                  Fakes.Sound, Fakes.Processes, Fakes.Http};
  auto Main = std::make_unique<kelvo::TfrmMain>(Platform, std::filesystem::absolute("kelvo.ini"));
  Main->show();
  Main->FilePage->cbxFileName->setEditText(QString::fromStdString(Log));
  QApplication::processEvents();
  double Total = 0, Cpu = 0, Best = 1e9;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const double CpuStart = ProcessCpuSeconds();
    Main->FilePage->btnParseAll->click();
    QApplication::processEvents(); // what the parse left to paint
    Cpu += ProcessCpuSeconds() - CpuStart;
    Best = std::min(Best, ProcessCpuSeconds() - CpuStart);
    Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  const auto N = static_cast<double>(State.iterations());
  State.counters["cpu_s"] = Cpu / N;
  // On a busy machine the ratio of CPU times is the steadier one, and the
  // ratio of the best runs the steadiest: other work only ever adds time.
  if (const auto S = StatsSeconds.find(State.range(0)); S != StatsSeconds.end()) {
    State.counters["ratio_to_stats"] = Total / N / S->second;
    State.counters["cpu_ratio_to_stats"] = Cpu / N / StatsCpuSeconds[State.range(0)];
    State.counters["best_cpu_ratio_to_stats"] = Best / StatsBestCpuSeconds[State.range(0)];
  }
  State.SetBytesProcessed(State.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(Log)));
}

BENCHMARK(BM_KelvoStats)->Arg(256)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowParseAll)->Arg(256)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  return kelvo::bench::RunBenchmarksInScratchFolder(argc, argv);
}
