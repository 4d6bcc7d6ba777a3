// Throughput of the line reader and of the parser over a generated log, next
// to a memchr line count over the same bytes as the floor to compare with.
//
// Args: log size in MiB, and for the parser the number of distinct enemies
// and whether the log is the realistic one (RealisticLog.h) rather than the
// benchmark log.
// Items.ini and maps/maps.ini are touched relative to the working directory,
// so main runs everything inside a fresh temporary directory.
#include "LogGenerator.h"
#include "RealisticLog.h"

#include "chatparse/ChatParse.h"
#include "common/KelvoError.h"
#include "input/LinedFileStream.h"
#include "input/Stream.h"
#include "platform/fake/FakeClock.h"

#include "ScratchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace kelvo;

constexpr int FewEnemies = 50;

struct TLog {
  std::string Text;
  int64_t Lines = 0; // CR-terminated lines
};

// Each log is generated once per process: generating is slower than parsing.
const TLog& CachedLog(int64_t MiB, int Enemies, bool Realistic = false) {
  static std::map<std::tuple<int64_t, int, bool>, std::unique_ptr<TLog>> Cache;
  auto& Slot = Cache[{MiB, Enemies, Realistic}];
  if (!Slot) {
    Slot = std::make_unique<TLog>();
    const size_t Bytes = static_cast<size_t>(MiB) << 20;
    Slot->Text = Realistic ? bench::GenerateRealisticLog(Bytes, Enemies)
                           : bench::GenerateLog(Bytes, Enemies);
    for (char C : Slot->Text)
      Slot->Lines += C == '\r';
  }
  return *Slot;
}

void SetRates(benchmark::State& State, const TLog& Log) {
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Log.Text.size()));
  State.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(State.iterations() * Log.Lines), benchmark::Counter::kIsRate);
}

int64_t MemchrLines(const std::string& Text) {
  const char* const End = Text.data() + Text.size();
  int64_t Lines = 0;
  for (const char* P = Text.data();; ++P, ++Lines) {
    P = static_cast<const char*>(std::memchr(P, '\r', static_cast<size_t>(End - P)));
    if (!P)
      break;
  }
  return Lines;
}

void BM_MemchrLineCount(benchmark::State& State) {
  const TLog& Log = CachedLog(State.range(0), FewEnemies);
  for (auto _ : State)
    benchmark::DoNotOptimize(MemchrLines(Log.Text));
  SetRates(State, Log);
}

void BM_LineReader(benchmark::State& State) {
  const TLog& Log = CachedLog(State.range(0), FewEnemies);
  TMemoryStream Stream(Log.Text); // copied once, outside the timed loop
  TLinedStreamWrapper Reader;
  std::string Line;
  for (auto _ : State) {
    Stream.SetPosition(0);
    Reader.SetStream(&Stream);
    while (!Reader.Eof()) {
      Reader.ReadLine(Line);
      benchmark::DoNotOptimize(Line.data());
    }
  }
  SetRates(State, Log);
}

// Every slot is assigned, as the window does, so each event costs a call.
void WireEmptyHandlers(TDAOCChatParser& P) {
#define KELVO_WIRE(Name) P.Name = [](TDAOCChatParser&) {};
  KELVO_CHAT_EVENTS(KELVO_WIRE)
#undef KELVO_WIRE
  P.OnCraftMade = [](TDAOCChatParser&, int32_t) {};
  P.OnHealed = [](TDAOCChatParser&, int32_t) {};
  P.OnAllChat = [](TDAOCChatParser&, const std::string&) {};
}

// Reads the whole log through the reader into the parser, as the file-bound
// parser does: each line straight into the parser's Line.
class TParsePass {
public:
  explicit TParsePass(const TLog& Log) : FStream(Log.Text), FParser(FClock) {
    WireEmptyHandlers(FParser);
  }
  void operator()() {
    FParser.Reset();
    FStream.SetPosition(0);
    FReader.SetStream(&FStream);
    while (!FReader.Eof())
      FParser.ParseStoredLine(FReader.ReadLine(FParser.Line));
  }
  const TDAOCChatParser& Parser() const { return FParser; }

private:
  TMemoryStream FStream;
  TLinedStreamWrapper FReader;
  TFakeClock FClock;
  TDAOCChatParser FParser;
};

const TLog& LogOf(const benchmark::State& State) {
  return CachedLog(State.range(0), static_cast<int>(State.range(1)), State.range(2) != 0);
}

void BM_ReaderAndParse(benchmark::State& State) {
  const TLog& Log = LogOf(State);
  TParsePass Pass(Log);
  try {
    // An untimed pass first: the first sale of each item writes Items.ini
    // (with fsync); later passes find the value there and write nothing.
    Pass();
    for (auto _ : State)
      Pass();
  } catch (const KelvoError& E) {
    State.SkipWithError(E.what());
    return;
  }
  SetRates(State, Log);
  // How many names the log really held: the sweep is over this.
  State.counters["enemies"] = Pass.Parser().Enemies.Count();
}

// The parse against the memchr floor, taken in turns within each iteration
// (floor, parse, floor) so that the machine's speed, which drifts on a
// shared host, is the same for both. "ratio" is the floor's time over the
// parse's, the median over the iterations: the parse's share of the floor's
// speed.
void BM_ParseToMemchrRatio(benchmark::State& State) {
  using Clock = std::chrono::steady_clock;
  const TLog& Log = LogOf(State);
  TParsePass Pass(Log);
  std::vector<double> Ratios;
  try {
    Pass();
    const auto Floor = [&] {
      const auto T0 = Clock::now();
      benchmark::DoNotOptimize(MemchrLines(Log.Text));
      return std::chrono::duration<double>(Clock::now() - T0).count();
    };
    for (auto _ : State) {
      const double Before = Floor();
      const auto T0 = Clock::now();
      Pass();
      const double Parse = std::chrono::duration<double>(Clock::now() - T0).count();
      const double After = Floor();
      Ratios.push_back((Before + After) / 2 / Parse);
    }
  } catch (const KelvoError& E) {
    State.SkipWithError(E.what());
    return;
  }
  std::sort(Ratios.begin(), Ratios.end());
  State.counters["ratio"] = Ratios[Ratios.size() / 2];
}

void SizeSweep(benchmark::internal::Benchmark* B) {
  B->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MemchrLineCount)->Apply(SizeSweep);
BENCHMARK(BM_LineReader)->Apply(SizeSweep);
BENCHMARK(BM_ReaderAndParse)
    ->ArgNames({"MiB", "enemies", "realistic"})
    ->ArgsProduct({{1, 8, 64}, {FewEnemies, 10000}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseToMemchrRatio)
    ->ArgNames({"MiB", "enemies", "realistic"})
    ->ArgsProduct({{64}, {FewEnemies, 10000}, {0}})
    ->Unit(benchmark::kMillisecond);
// Fixed size, growing number of names: the time should not follow the names.
// 160 MiB holds about 100,000 fights, so the last step really names them all.
BENCHMARK(BM_ReaderAndParse)
    ->Name("BM_ParseEnemySweep")
    ->ArgNames({"MiB", "enemies", "realistic"})
    ->ArgsProduct({{160}, {100, 1000, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond);
// The log shaped like a player's: many items and sales, styles, chat and
// lines that match nothing, with a thousand enemies.
BENCHMARK(BM_ReaderAndParse)
    ->Name("BM_RealisticReaderAndParse")
    ->ArgNames({"MiB", "enemies", "realistic"})
    ->ArgsProduct({{8, 64}, {1000}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseToMemchrRatio)
    ->Name("BM_RealisticParseToMemchrRatio")
    ->ArgNames({"MiB", "enemies", "realistic"})
    ->ArgsProduct({{64}, {1000}, {1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return kelvo::bench::RunBenchmarksInScratchFolder(argc, argv);
}
