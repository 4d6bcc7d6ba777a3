// The search for the game's chat logs on a home folder shaped like a
// player's with five launchers and 20 prefixes: Steam (two libraries, a
// non-Steam shortcut among its apps), Lutris, Bottles, Heroic and plain
// Wine, each drive_c holding a Wine installation's folders (system32,
// syswow64, winsxs, the user's profile) and the game's folder with its
// chat.log. Arg: files per drive_c. The goal is under a second.
#include "automation/GameLogs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& File, const std::string& Data = "") {
  fs::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Data;
}

// A drive_c of about Files files, six and more folders deep in places, the
// game's chat.log among them.
void MakeDriveC(const fs::path& Prefix, int Files) {
  const fs::path C = Prefix / "drive_c";
  const int System = Files * 4 / 10, Wow = Files * 3 / 10, Sxs = Files / 10;
  for (int I = 0; I < System; ++I)
    Touch(C / "windows/system32" / ("lib" + std::to_string(I) + ".dll"));
  for (int I = 0; I < Wow; ++I)
    Touch(C / "windows/syswow64" / ("lib" + std::to_string(I) + ".dll"));
  for (int I = 0; I < Sxs / 2; ++I) {
    const fs::path D = C / "windows/winsxs" / ("x86_microsoft.windows.c_" + std::to_string(I));
    Touch(D / "a.manifest");
    Touch(D / "b.dll");
  }
  for (int I = 0; I < Files / 20; ++I)
    Touch(C / "users/steamuser/AppData/Local/Microsoft/Windows/INetCache/IE" /
          ("f" + std::to_string(I)));
  for (int I = 0; I < Files / 20; ++I)
    Touch(C / "ProgramData/Package Cache" / std::to_string(I % 10) / ("p" + std::to_string(I)));
  const fs::path Game = C / "Program Files (x86)/Electronic Arts/Dark Age of Camelot";
  for (int I = 0; I < Files / 10; ++I)
    Touch(Game / (I % 2 ? "sound" : "zones") / ("z" + std::to_string(I) + ".mpk"));
  Touch(Game / "camelot.exe");
  Touch(Game / "chat.log", "[12:00:00] You have entered Camelot Hills.\r\n");
}

// The home folder, made once per size and kept for the run.
std::string MakeHome(int Files) {
  std::string Tmpl = (fs::temp_directory_path() / "kelvo-logsearch-XXXXXX").string();
  if (!::mkdtemp(Tmpl.data()))
    std::abort();
  const fs::path Root = Tmpl, Home = Root / "home";
  const fs::path Steam = Home / ".local/share/Steam";
  fs::create_directories(Home / ".steam");
  fs::create_directory_symlink(Steam, Home / ".steam/steam");
  Touch(Steam / "steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"" +
                                                    Steam.string() + "\" } \"1\" { \"path\" \"" +
                                                    (Root / "SteamLibrary").string() + "\" } }");
  int Made = 0;
  for (int I = 0; I < 4; ++I, ++Made) {
    Touch(Steam / "steamapps" / ("appmanifest_" + std::to_string(1000 + I) + ".acf"),
          "\"AppState\" { \"name\" \"Game\" }");
    MakeDriveC(Steam / "steamapps/compatdata" / std::to_string(1000 + I) / "pfx", Files);
  }
  MakeDriveC(Steam / "steamapps/compatdata/3501819989/pfx", Files), ++Made;
  for (int I = 0; I < 3; ++I, ++Made)
    MakeDriveC(Root / "SteamLibrary/steamapps/compatdata" / std::to_string(2000 + I) / "pfx",
               Files);
  for (int I = 0; I < 4; ++I, ++Made) {
    const std::string Name = "game" + std::to_string(I);
    Touch(Home / ".config/lutris/games" / (Name + "-1700000000.yml"),
          "game:\n  prefix: " + (Home / "Games" / Name).string() + "\n");
    MakeDriveC(Home / "Games" / Name, Files);
  }
  for (int I = 0; I < 3; ++I, ++Made)
    MakeDriveC(Home / ".local/share/bottles/bottles" / ("bottle" + std::to_string(I)), Files);
  for (int I = 0; I < 3; ++I, ++Made)
    MakeDriveC(Home / "Games/Heroic/Prefixes/default" / ("h" + std::to_string(I)), Files);
  MakeDriveC(Home / ".wine", Files), ++Made;
  MakeDriveC(Root / "wineprefix", Files), ++Made;
  if (Made != 20)
    std::abort();
  return Root.string();
}

void BM_FindGameLogs(benchmark::State& State) {
  const int Files = static_cast<int>(State.range(0));
  const std::string Root = MakeHome(Files);
  const kelvo::TLogSearchPlaces Places{Root + "/home", Root + "/wineprefix", ""};
  size_t Found = 0;
  for (auto _ : State) {
    const std::vector<kelvo::TFoundLog> Logs = kelvo::FindGameLogs(Places);
    Found = Logs.size();
    benchmark::DoNotOptimize(Logs.data());
  }
  State.counters["logs"] = static_cast<double>(Found);
  State.counters["files"] = 20.0 * Files;
  std::error_code Ec;
  fs::remove_all(Root, Ec);
  if (Found != 20)
    State.SkipWithError("not every prefix's log was found");
}
BENCHMARK(BM_FindGameLogs)
    ->Arg(500)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
