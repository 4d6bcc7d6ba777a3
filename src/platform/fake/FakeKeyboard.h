#pragma once
// Recording fakes of the keyboard and the window system: every key event,
// NumLock change, drain and key message in the order made, with a US layout,
// so tests can check exactly what would have been typed.
#include "platform/Keyboard.h"
#include "platform/UsLayout.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

struct TKeyRecord {
  enum TKind { Key, NumLock, Drain, Message } Kind = Key;
  uint32_t Vk = 0;    // Key: virtual key; Message: the message (WM_KEYDOWN...)
  uint32_t Scan = 0;  // Key: scan code; Message: wParam
  uint32_t Flags = 0; // Key: flags; NumLock: 1 = on; Message: lParam
  TWindowHandle Window = 0;
  bool operator==(const TKeyRecord&) const = default;
};

// Key events and key messages share one log, so their order shows.
class TFakeKeyboard final : public TKeyboard {
public:
  explicit TFakeKeyboard(std::vector<TKeyRecord>& Log) : FLog(Log) {}

  bool IsAvailable = true;
  bool NumLock = false;

  bool Available() override { return IsAvailable; }
  void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) override {
    FLog.push_back({TKeyRecord::Key, Vk, Scan, Flags, 0});
  }
  int16_t VkKeyScan(char Ch) override { return UsVkKeyScan(Ch); }
  uint32_t MapVirtualKey(uint32_t Vk) override {
    return Vk <= 0xFF ? UsScanCode(static_cast<uint8_t>(Vk)) : 0;
  }
  bool NumLockOn() override { return NumLock; }
  void SetNumLock(bool On) override {
    NumLock = On;
    FLog.push_back({TKeyRecord::NumLock, VK_NUMLOCK, 0, On ? 1u : 0u, 0});
  }
  void DrainKeyMessages() override { FLog.push_back({TKeyRecord::Drain, 0, 0, 0, 0}); }

private:
  std::vector<TKeyRecord>& FLog;
};

class TFakeWindowSystem final : public TWindowSystem {
public:
  explicit TFakeWindowSystem(std::vector<TKeyRecord>& Log) : FLog(Log) {}

  bool IsAvailable = true;
  TWindowHandle Foreground = 0;
  TWindowHandle GameWindow = 0; // the window of class "DAoCMWC", 0 = not running
  std::string GameTitle = "Dark Age of Camelot";
  // Why typed keys would not reach the game; empty: they would.
  std::string NotReady;

  bool Available() override { return IsAvailable; }
  TWindowHandle ForegroundWindow() override { return Foreground; }
  TWindowHandle FindWindowByClass(const std::string& ClassName) override {
    return ClassName == "DAoCMWC" ? GameWindow : 0;
  }
  void SendKeyMessage(TWindowHandle W, uint32_t Msg, uint32_t WParam, uint32_t LParam) override {
    FLog.push_back({TKeyRecord::Message, Msg, WParam, LParam, W});
  }
  std::string WindowTitle(TWindowHandle W) override {
    return W && W == GameWindow ? GameTitle : "";
  }
  bool ReadyToType(std::string& Why) override {
    Why = NotReady;
    return NotReady.empty();
  }

private:
  std::vector<TKeyRecord>& FLog;
};

} // namespace kelvo
