/*
 * Maps characters to virtual keys, and virtual keys to scan codes, for one fixed US layout.
 * UsVkKeyScan works through letters, digits, punctuation and control characters, and packs key and
 * shift state into one number. UsScanCode takes the bare virtual key, so the low byte has to be
 * split off between the two steps. Neither keeps any state.
 */
#include "platform/UsLayout.h"

#include <cstring>

namespace kelvo {

namespace {
// Unshifted and shifted characters of the keys outside letters and digits.
struct TPunct {
  char Plain, Shifted;
  uint8_t Vk;
};
constexpr TPunct Punct[] = {
    {';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC},  {'-', '_', 0xBD},
    {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0},  {'[', '{', 0xDB},
    {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};
constexpr char ShiftedDigits[] = ")!@#$%^&*("; // the characters of Shift+0..9
} // namespace

int16_t UsVkKeyScan(char C) {
  const auto U = static_cast<unsigned char>(C);
  if (U >= 'a' && U <= 'z')
    return static_cast<int16_t>(U - 'a' + 'A');
  if (U >= 'A' && U <= 'Z')
    return static_cast<int16_t>(VkScanShift | U);
  if (U >= '0' && U <= '9')
    return static_cast<int16_t>(U);
  // strchr also matches the terminating zero, so NUL is kept out; it would come back as index 10.
  // '*' is at index 8 and gives 0x138.
  if (const char* P = U ? std::strchr(ShiftedDigits, C) : nullptr)
    return static_cast<int16_t>(VkScanShift | ('0' + (P - ShiftedDigits)));
  for (const TPunct& K : Punct) {
    if (C == K.Plain)
      return K.Vk;
    if (C == K.Shifted)
      return static_cast<int16_t>(VkScanShift | K.Vk);
  }
  switch (U) {
  case ' ':
    return VK_SPACE;
  case '\r':
    return VK_RETURN;
  case '\n':
    return static_cast<int16_t>(VkScanControl | VK_RETURN);
  case '\t':
    return VK_TAB;
  case '\b':
    return VK_BACK;
  case 0x1B:
    return VK_ESCAPE;
  case 0x7F:
    return static_cast<int16_t>(VkScanControl | VK_BACK);
  default:
    break;
  }
  // Character 3 gives 'A' + 2 with Control, 0x243.
  if (U >= 1 && U <= 26) // the other control characters: Control + letter
    return static_cast<int16_t>(VkScanControl | ('A' + U - 1));
  // Reached by NUL, 0x1C to 0x1F and bytes from 0x80 up. -1 has all bits set, so test for it
  // before reading the shift state.
  return -1;
}

// Expects virtual keys, not characters: 'p' is 0x70 and would be read as F1. The result has no
// extended-key mark: Left gives 0x4B, as keypad 4 does on the hardware.
uint8_t UsScanCode(uint8_t Vk) {
  // Indexed by alphabet, while the codes follow the keyboard's rows: Q, W and E are 0x10, 0x11 and
  // 0x12.
  static const uint8_t Letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (Vk >= 'A' && Vk <= 'Z')
    return Letters[Vk - 'A'];
  if (Vk >= '1' && Vk <= '9')
    return static_cast<uint8_t>(0x02 + (Vk - '1'));
  if (Vk >= 0x70 && Vk <= 0x79) // F1-F10
    return static_cast<uint8_t>(0x3B + (Vk - 0x70));
  if (Vk >= 0x7C && Vk <= 0x7F) // F13-F16
    return static_cast<uint8_t>(0x64 + (Vk - 0x7C));
  switch (Vk) {
  case '0':
    return 0x0B;
  case 0x03:
    return 0x46; // Break shares Scroll Lock's scan code
  case VK_BACK:
    return 0x0E;
  case VK_TAB:
    return 0x0F;
  case 0x0C:
    return 0x4C; // Clear
  case VK_RETURN:
    return 0x1C;
  case VK_SHIFT:
    return 0x2A;
  case VK_CONTROL:
    return 0x1D;
  case VK_MENU:
    return 0x38;
  case 0x14:
    return 0x3A; // Caps Lock
  case VK_ESCAPE:
    return 0x01;
  case VK_SPACE:
    return 0x39;
  case 0x21:
    return 0x49; // Page Up
  case 0x22:
    return 0x51; // Page Down
  case 0x23:
    return 0x4F; // End
  case 0x24:
    return 0x47; // Home
  case 0x25:
    return 0x4B; // Left
  case 0x26:
    return 0x48; // Up
  case 0x27:
    return 0x4D; // Right
  case 0x28:
    return 0x50; // Down
  case 0x2D:
    return 0x52; // Insert
  case 0x2E:
    return 0x53; // Delete
  case 0x2F:
    return 0x63; // Help
  case 0x7A:
    return 0x57; // F11
  case 0x7B:
    return 0x58; // F12
  case VK_NUMLOCK:
    return 0x45;
  case 0x91:
    return 0x46; // Scroll Lock
  case 0xBA:
    return 0x27;
  case 0xBB:
    return 0x0D;
  case 0xBC:
    return 0x33;
  case 0xBD:
    return 0x0C;
  case 0xBE:
    return 0x34;
  case 0xBF:
    return 0x35;
  case 0xC0:
    return 0x29;
  case 0xDB:
    return 0x1A;
  case 0xDC:
    return 0x2B;
  case 0xDD:
    return 0x1B;
  case 0xDE:
    return 0x28;
  default:
    return 0;
  }
}

} // namespace kelvo
