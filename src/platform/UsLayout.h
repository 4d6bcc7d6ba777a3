#pragma once
// The US keyboard layout in Windows terms, shared by every keyboard backend
// and the fakes: the game's keys and the key language assume it.
#include <cstdint>

namespace kelvo {

enum : uint8_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRINT = 0x2A,
  VK_NUMLOCK = 0x90,
};

// The shift state bits of a UsVkKeyScan result.
constexpr uint16_t VkScanShift = 0x100, VkScanControl = 0x200, VkScanAlt = 0x400;

// Character to virtual key (low byte) with shift state (high byte: 1 Shift,
// 2 Control, 4 Alt), or -1 when the layout has no key for it.
int16_t UsVkKeyScan(char Ch);
// Virtual key to set-1 scan code; 0 when the key has none.
uint8_t UsScanCode(uint8_t Vk);

} // namespace kelvo
