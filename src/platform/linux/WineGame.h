#pragma once
// The game runs under Wine. When our key helper runs inside the game's prefix
// and finds the game, it is the path for every key that reaches the game:
// typed keys through Wine's own input while a window of the game's process is
// Wine's foreground window, the key for the game in the background as a
// window message, Print and NumLock, and the titles of the windows in front.
// Without the helper, or while it finds no game window, the X11 backends
// wrapped here stay the path, as far as an X display exists; the first
// failure of the helper says why in the debug log.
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
  // False once the helper is known not to work at all.
  virtual bool HelperUsable() const = 0;
  // True when the keys being typed go through the helper (as decided when
  // typing began, TWindowSystem::ReadyToType).
  virtual bool TypesThroughHelper() const = 0;
  // One typed key event through the helper, which sends it only while the
  // game is in front; false when it did not, with why for the first key of
  // the keys being typed that did not (empty after that).
  virtual bool TypeInGame(uint8_t Vk, uint8_t Scan, uint32_t Flags, std::string& Why) = 0;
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

  // Either path may serve: an X display, or a helper not yet known to fail.
  bool Available() override { return FInner.Available() || !FHelper.Unusable(); }
  TWindowHandle ForegroundWindow() override;
  TWindowHandle FindWindowByClass(const std::string& ClassName) override;
  void SendKeyMessage(TWindowHandle Window, uint32_t Msg, uint32_t WParam,
                      uint32_t LParam) override;
  std::string WindowTitle(TWindowHandle Window) override;
  bool ReadyToType(std::string& Why) override;
  bool PressInGame(uint8_t Vk, std::string& Why) override;
  bool HelperUsable() const override { return !FHelper.Unusable(); }
  bool TypesThroughHelper() const override { return FTypesThroughHelper; }
  bool TypeInGame(uint8_t Vk, uint8_t Scan, uint32_t Flags, std::string& Why) override;

  static constexpr TWindowHandle HelperWindow = TWindowHandle{1} << 63;

private:
  void Warn(const std::string& Why);
  // The helper runs and finds the game's window (starting it if need be).
  bool HelperHasGame();

  TWindowSystem& FInner;
  TWineKeyHelper& FHelper;
  bool FWarned = false;
  bool FTypesThroughHelper = false;
  // A key of the keys being typed did not reach the game: the remaining
  // key presses are dropped (releases are still tried, so no key stays down).
  bool FTypingStopped = false;
};

// Print (VK_PRINT) and NumLock belong to the desktop under X11: Print starts
// its screenshot tool, NumLock changes every program's state. Both go to the
// game alone through GameKeys, or nowhere, with one debug-log line.
class TWineKeyboard final : public TKeyboard {
public:
  // Inner and GameKeys must outlive this object.
  TWineKeyboard(TKeyboard& Inner, TWineGameKeys& GameKeys) : FInner(Inner), FGameKeys(GameKeys) {}

  std::function<void(const std::string&)> OnWarning;

  bool Available() override { return FInner.Available() || FGameKeys.HelperUsable(); }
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
