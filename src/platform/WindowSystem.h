#pragma once
// Top-level windows as the key sender and the relaunch see them: which one
// is in front, finding the game's window by its class, key messages sent
// straight to a window, and window titles.
#include <cstdint>
#include <string>

namespace kelvo {

using TWindowHandle = uint64_t; // 0: no window

enum : uint32_t { WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102 };

class TWindowSystem {
public:
  virtual ~TWindowSystem() = default;

  virtual bool Available() = 0;
  // The window that has the input focus; 0 when none or unknown.
  virtual TWindowHandle ForegroundWindow() = 0;
  // A top-level window of this class (without regard to case); 0 when none.
  virtual TWindowHandle FindWindowByClass(const std::string& ClassName) = 0;
  // A key message (WM_KEYDOWN, WM_CHAR, WM_KEYUP) delivered to Window.
  virtual void SendKeyMessage(TWindowHandle Window, uint32_t Msg, uint32_t WParam,
                              uint32_t LParam) = 0;
  virtual std::string WindowTitle(TWindowHandle Window) = 0;
  // Whether typed key events (TKeyboard::KeybdEvent) would reach the game
  // now; false, with why, when they would not. A path that types into
  // whichever window has the focus answers true.
  virtual bool ReadyToType(std::string& Why) {
    (void)Why;
    return true;
  }
};

} // namespace kelvo
