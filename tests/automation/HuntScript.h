#pragma once
// Fights as scripts: the engine with fake services, fed stamped chat lines
// and check timer ticks at scripted times. What reaches the keyboard and the
// game window is read back as key-language text with the tick it was typed
// at, one entry per key string sent.
#include "automation/MainHandlers.h"
#include "automation/RecordingView.h"
#include "platform/UsLayout.h"
#include "platform/fake/FakePlatform.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelvo::test {

// One step of a script: at Ms after the start, a chat line (stamped from Ms)
// or, for an empty line, a check timer tick. A step whose time the pauses
// have already passed runs at once.
struct TStep {
  uint32_t Ms = 0;
  std::string Line;
};
inline const std::string Tick;

// Forward to the recording fakes and note the clock's tick of every record.
class TTimedKeyboard final : public TKeyboard {
public:
  TTimedKeyboard(TFakePlatform& F, std::vector<uint32_t>& Times) : FF(F), FTimes(Times) {}
  bool Available() override { return FF.Keyboard.Available(); }
  void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) override {
    FF.Keyboard.KeybdEvent(Vk, Scan, Flags);
    Stamp();
  }
  int16_t VkKeyScan(char Ch) override { return FF.Keyboard.VkKeyScan(Ch); }
  uint32_t MapVirtualKey(uint32_t Vk) override { return FF.Keyboard.MapVirtualKey(Vk); }
  bool NumLockOn() override { return FF.Keyboard.NumLockOn(); }
  void SetNumLock(bool On) override {
    FF.Keyboard.SetNumLock(On);
    Stamp();
  }
  void DrainKeyMessages() override {
    FF.Keyboard.DrainKeyMessages();
    Stamp();
  }
  void Stamp() { FTimes.resize(FF.Keys.size(), FF.Clock.Tick); }

private:
  TFakePlatform& FF;
  std::vector<uint32_t>& FTimes;
};

class TTimedWindows final : public TWindowSystem {
public:
  TTimedWindows(TFakePlatform& F, TTimedKeyboard& K) : FF(F), FK(K) {}
  bool Available() override { return FF.Windows.Available(); }
  TWindowHandle ForegroundWindow() override { return FF.Windows.ForegroundWindow(); }
  TWindowHandle FindWindowByClass(const std::string& C) override {
    return FF.Windows.FindWindowByClass(C);
  }
  void SendKeyMessage(TWindowHandle W, uint32_t Msg, uint32_t WParam, uint32_t LParam) override {
    FF.Windows.SendKeyMessage(W, Msg, WParam, LParam);
    FK.Stamp();
  }
  std::string WindowTitle(TWindowHandle W) override { return FF.Windows.WindowTitle(W); }
  bool ReadyToType(std::string& Why) override { return FF.Windows.ReadyToType(Why); }

private:
  TFakePlatform& FF;
  TTimedKeyboard& FK;
};

class THuntScript {
public:
  explicit THuntScript(uint32_t Start = 1'000'000) : T0(Start) {
    F.Clock.Tick = T0;
    F.Windows.GameWindow = 9;
    H = std::make_unique<TMainHandlers>(
        TPlatform{F.Clock, Keyboard, Windows, F.Random, F.Sound, F.Processes, F.Http},
        View.Views());
    H->KeySender.OnTrace = [this](const std::string& T) {
      if (T.starts_with("SendKeys: "))
        SendStarts.insert(F.Keys.size());
      Traces.push_back(T);
    };
    THuntAssist& A = H->HuntAssist;
    A.StyleTimingFudge = A.MinStyleTimingFudge = 1000;
    A.ResetHuntState(); // as the log's opening line does once the settings are in
    TStyleControlInfo& P = Profile();
    P.Hunt = "wolf";
    P.Pull = "pull";
    P.QuickbarPageCombat = 1;
    P.DirectDamageTimeout = 0;
  }

  TStyleControlInfo& Profile() { return *H->StyleProfile; }
  THuntAssist& Hunt() { return H->HuntAssist; }

  void Run(const std::vector<TStep>& Steps) {
    for (const TStep& S : Steps) {
      if (Elapsed() < S.Ms)
        F.Clock.Tick = T0 + S.Ms;
      if (S.Line.empty()) {
        Intervals.push_back(H->CheckTimerTick());
        continue;
      }
      char Stamp[16];
      const uint32_t Secs = 12 * 3600 + S.Ms / 1000;
      std::snprintf(Stamp, sizeof Stamp, "[%02u:%02u:%02u] ", Secs / 3600 % 24, Secs / 60 % 60,
                    Secs % 60);
      H->Parser->ParseLine(Stamp + S.Line);
    }
  }
  uint32_t Elapsed() const { return F.Clock.Tick - T0; }

  // "<ms> <keys>" per key string typed since the last call: letters, digits
  // and "/" as typed, named keys as "[f8]", "[cr]", Shift as "<shift>" and
  // "</shift>", a digit sent to the game window as "{1}".
  std::vector<std::string> Keys() {
    std::vector<std::string> Out;
    std::string Text;
    uint32_t At = 0;
    const auto Flush = [&] {
      if (!Text.empty())
        Out.push_back(std::to_string(At - T0) + " " + Text);
      Text.clear();
    };
    for (size_t I = FKeysRead; I < F.Keys.size(); ++I) {
      const TKeyRecord& R = F.Keys[I];
      if (I < Times.size() && (Times[I] != At || SendStarts.count(I))) {
        Flush();
        At = Times[I];
      }
      if (R.Kind == TKeyRecord::Message) {
        if (R.Vk == WM_CHAR)
          Text += "{" + std::string(1, static_cast<char>(R.Scan)) + "}";
        continue;
      }
      if (R.Kind != TKeyRecord::Key)
        continue;
      const bool Up = R.Flags & KEYEVENTF_KEYUP;
      if (R.Vk == VK_SHIFT)
        Text += Up ? "</shift>" : "<shift>";
      else if (!Up)
        Text += KeyText(R.Vk);
    }
    Flush();
    FKeysRead = F.Keys.size();
    return Out;
  }

  std::vector<std::string> Logged() {
    std::vector<std::string> Out;
    for (const auto& C : View.Calls)
      if (C.starts_with("Log "))
        Out.push_back(C.substr(4));
    View.Calls.clear();
    return Out;
  }

  const uint32_t T0;
  TFakePlatform F;
  std::vector<uint32_t> Times;
  TTimedKeyboard Keyboard{F, Times};
  TTimedWindows Windows{F, Keyboard};
  TRecordingView View;
  std::vector<std::string> Traces;
  std::vector<int> Intervals;
  std::unique_ptr<TMainHandlers> H;

private:
  static std::string KeyText(uint32_t Vk) {
    if ((Vk >= 'A' && Vk <= 'Z'))
      return std::string(1, static_cast<char>(Vk - 'A' + 'a'));
    if (Vk >= '0' && Vk <= '9')
      return std::string(1, static_cast<char>(Vk));
    if (Vk >= 0x70 && Vk <= 0x7F)
      return "[f" + std::to_string(Vk - 0x6F) + "]";
    switch (Vk) {
    case 0x0D:
      return "[cr]";
    case 0x20:
      return " ";
    case 0xBF:
      return "/";
    default:
      return "[vk " + std::to_string(Vk) + "]";
    }
  }

  std::set<size_t> SendStarts;
  size_t FKeysRead = 0;
};

} // namespace kelvo::test
