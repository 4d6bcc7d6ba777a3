#pragma once
// Synthesised keyboard input as the key sender sees it, in the terms of the
// Windows keyboard services the key language was written for: virtual-key
// codes, set-1 scan codes, the extended-key and key-up flags. Backends
// translate to their own system (X11: keysyms through XTest).
#include <cstdint>

namespace kelvo {

enum : uint32_t { KEYEVENTF_EXTENDEDKEY = 1, KEYEVENTF_KEYUP = 2 };

class TKeyboard {
public:
  virtual ~TKeyboard() = default;

  // False when keys cannot be sent at all (no X display); every other call
  // then does nothing.
  virtual bool Available() = 0;
  // One key event into the system's input stream, reaching the focused window.
  virtual void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) = 0;
  // The key that types Ch: virtual key in the low byte, shift state in the
  // high byte (1 Shift, 2 Control, 4 Alt); -1 when the layout has none.
  virtual int16_t VkKeyScan(char Ch) = 0;
  // The scan code of a virtual key (0 when it has none).
  virtual uint32_t MapVirtualKey(uint32_t Vk) = 0;
  // The NumLock toggle.
  virtual bool NumLockOn() = 0;
  virtual void SetNumLock(bool On) = 0;
  // Handles the program's own pending key input (typing with wait).
  virtual void DrainKeyMessages() = 0;
};

} // namespace kelvo
