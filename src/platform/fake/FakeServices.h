#pragma once
// Fakes of the random numbers, sound, process launcher and HTTP: each
// records what it was asked and answers from a script, so tests can check
// exactly what the engine did and steer what it sees.
#include "platform/Http.h"
#include "platform/ProcessLauncher.h"
#include "platform/Random.h"
#include "platform/Sound.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kelvo {

// Replays Rolls in order (each taken modulo the range asked for); 0 once
// they are used up. Every request is recorded.
class TFakeRandom final : public TRandom {
public:
  std::deque<int32_t> Rolls;
  std::vector<int32_t> Ranges; // the Range of every Next, in order
  std::vector<uint64_t> Seeds;

  void Seed(uint64_t S) override { Seeds.push_back(S); }
  int32_t Next(int32_t Range) override {
    Ranges.push_back(Range);
    if (Range <= 0)
      return 0;
    int32_t R = 0;
    if (!Rolls.empty()) {
      R = Rolls.front();
      Rolls.pop_front();
    }
    R %= Range;
    return R < 0 ? R + Range : R;
  }
};

class TFakeSound final : public TSound {
public:
  struct TCall {
    std::string Name; // PlaySound: the name; Beep: empty
    uint32_t Frequency = 0;
    uint32_t Milliseconds = 0;
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;

  void Beep(uint32_t Frequency, uint32_t Milliseconds) override {
    Calls.push_back({"", Frequency, Milliseconds});
  }
  void PlaySound(const std::string& Name) override { Calls.push_back({Name, 0, 0}); }
};

class TFakeProcessLauncher final : public TProcessLauncher {
public:
  struct TCall {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string WorkingFolder;
    TEnvironment Environment;
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;
  std::string Error; // what every Start returns

  std::string Start(const std::string& Program, const std::vector<std::string>& Arguments,
                    const std::string& WorkingFolder, const TEnvironment& Environment) override {
    Calls.push_back({Program, Arguments, WorkingFolder, Environment});
    return Error;
  }
};

// Answers each Get with the next of Responses; with none left, an error.
class TFakeHttp final : public THttp {
public:
  struct TCall {
    std::string Url;
    THeaders Headers;
    uint32_t TimeoutMs = 0;
  };
  std::vector<TCall> Calls;
  std::deque<THttpResponse> Responses;

  THttpResponse Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs,
                    const std::atomic<bool>*) override {
    Calls.push_back({Url, Headers, TimeoutMs});
    if (Responses.empty())
      return {"No response scripted for " + Url, 0, "", ""};
    THttpResponse R = std::move(Responses.front());
    Responses.pop_front();
    return R;
  }
};

} // namespace kelvo
