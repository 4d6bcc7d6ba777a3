// The mob service's answer time on the loopback interface, on a connection
// kept open from one request to the next and on a fresh connection each
// time; for comparison, the same answers from cpp-httplib's own server with
// its defaults (Nagle's algorithm on: on a kept connection the answer's body
// waits for the client's delayed acknowledgement of its headers).
#include "MobServer.h"
#include "MobService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace kelvo;

const TMobServiceData& Data() {
  static const TMobServiceData D(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
  return D;
}

// Runs the mob service (or, with Plain, httplib's server) for one benchmark.
class TService {
public:
  explicit TService(bool Plain) {
    if (Plain) {
      FPlain = std::make_unique<httplib::Server>();
      AddMobServiceRoutes(*FPlain, Data());
      Port = FPlain->bind_to_any_port("127.0.0.1");
      FThread = std::thread([this] { FPlain->listen_after_bind(); });
      while (!FPlain->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      AddMobServiceRoutes(FServer.Routes(), Data());
      Port = FServer.Bind("127.0.0.1", 0);
      FThread = std::thread([this] { FServer.Run(); });
    }
  }
  ~TService() {
    if (FPlain)
      FPlain->stop();
    else
      FServer.Stop();
    FThread.join();
  }
  int Port = 0;

private:
  TMobServer FServer;
  std::unique_ptr<httplib::Server> FPlain;
  std::thread FThread;
};

void Answer(benchmark::State& State, bool Plain, bool Kept) {
  const TService Service(Plain);
  httplib::Client KeptClient("127.0.0.1", Service.Port);
  KeptClient.set_keep_alive(true);
  for ([[maybe_unused]] auto _ : State) {
    std::unique_ptr<httplib::Client> Fresh;
    if (!Kept)
      Fresh = std::make_unique<httplib::Client>("127.0.0.1", Service.Port);
    httplib::Client& C = Kept ? KeptClient : *Fresh;
    const auto R = C.Get("/daoc/mobs.php?f=xml&m=goblin");
    if (!R || R->status != 200) {
      State.SkipWithError("no answer");
      break;
    }
    benchmark::DoNotOptimize(R->body.size());
  }
}

void BM_KeptConnection(benchmark::State& S) {
  Answer(S, false, true);
}
void BM_FreshConnection(benchmark::State& S) {
  Answer(S, false, false);
}
void BM_KeptConnectionHttplibDefaults(benchmark::State& S) {
  Answer(S, true, true);
}
void BM_FreshConnectionHttplibDefaults(benchmark::State& S) {
  Answer(S, true, false);
}

BENCHMARK(BM_KeptConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreshConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeptConnectionHttplibDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreshConnectionHttplibDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
