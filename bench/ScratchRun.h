#pragma once
// The main() of a benchmark program: runs the benchmarks inside a fresh
// temporary folder, since the code under test reads and writes Items.ini,
// maps/maps.ini and the settings relative to the working directory; the
// caller's files are never touched, and the folder goes afterwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kelvo::bench {

inline int RunBenchmarksInScratchFolder(int& Argc, char** Argv) {
  benchmark::Initialize(&Argc, Argv);
  if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
    return 1;
  std::error_code Ec;
  const auto Home = std::filesystem::current_path(Ec);
  char Dir[] = "/tmp/kelvo-bench-XXXXXX";
  if (!mkdtemp(Dir) || chdir(Dir) != 0) {
    std::perror("temporary working directory");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Ec)
    std::filesystem::current_path(Home, Ec);
  std::filesystem::remove_all(Dir, Ec);
  return 0;
}

} // namespace kelvo::bench
