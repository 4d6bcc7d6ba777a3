#pragma once
// The game runs under Wine: keys for it in the background, and the keys the
// desktop must never see, go through the Wine key helper; everything else
// through the X11 backends wrapped here. When the helper cannot be used, the
// X11 path stays and the first failure says why in the debug log.
#include "platform/Keyboard.h"
#include "platform/WindowSystem.h"
#include "platform/linux/WineKeyHelper.h"

#include <functional>
#include <string>

namespace kelvo {

// Sends the Windows virtual key Vk to the game (down and up) through the
// helper; false when it could not, with the reason in Why.
class TWineGameKeys {
public:
  virtual ~TWineGameKeys() = default;
  virtual bool PressInGame(uint8_t Vk, std::string& Why) = 0;
};

// Finding the game window and sending it key messages go to the helper
// (handles it gives are marked, so they never mix with X window ids); the
// rest, and everything when the helper fails, to Inner.
class TWineWindowSystem final : public TWindowSystem, public TWineGameKeys {
public:
  // Inner and Helper must outlive this object.
  TWineWindowSystem(TWindowSystem& Inner, TWineKeyHelper& Helper)
      : FInner(Inner), FHelper(Helper) {}

  // Debug-log lines; none when unset.
  std::function<void(const std::string&)> OnWarning;

  bool Available() override { return FInner.Available(); }
  TWindowHandle ForegroundWindow() override { return FInner.ForegroundWindow(); }
  TWindowHandle FindWindowByClass(const std::string& ClassName) override;
  void SendKeyMessage(TWindowHandle Window, uint32_t Msg, uint32_t WParam,
                      uint32_t LParam) override;
  std::string WindowTitle(TWindowHandle Window) override;
  bool PressInGame(uint8_t Vk, std::string& Why) override;

  static constexpr TWindowHandle HelperWindow = TWindowHandle{1} << 63;

private:
  void Warn(const std::string& Why);

  TWindowSystem& FInner;
  TWineKeyHelper& FHelper;
  bool FWarned = false;
};

// Print (VK_PRINT) and NumLock belong to the desktop under X11: Print starts
// its screenshot tool, NumLock changes every program's state. Both go to the
// game alone through GameKeys, or nowhere, with one debug-log line.
class TWineKeyboard final : public TKeyboard {
public:
  // Inner and GameKeys must outlive this object.
  TWineKeyboard(TKeyboard& Inner, TWineGameKeys& GameKeys) : FInner(Inner), FGameKeys(GameKeys) {}

  std::function<void(const std::string&)> OnWarning;

  bool Available() override { return FInner.Available(); }
  void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) override;
  int16_t VkKeyScan(char Ch) override { return FInner.VkKeyScan(Ch); }
  uint32_t MapVirtualKey(uint32_t Vk) override { return FInner.MapVirtualKey(Vk); }
  // The game's NumLock is not the desktop's to read: always off, so that the
  // key language's toggle presses NumLock once each time.
  bool NumLockOn() override { return false; }
  void SetNumLock(bool On) override;
  void DrainKeyMessages() override { FInner.DrainKeyMessages(); }

private:
  void Press(uint8_t Vk, const char* Name);

  TKeyboard& FInner;
  TWineGameKeys& FGameKeys;
  bool FWarned = false;
};

} // namespace kelvo
