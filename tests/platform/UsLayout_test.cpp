/*
 * Checks the fixed US keyboard tables in two steps: from a character to a key with its modifiers,
 * and from a key to the scan code a backend presses. Known pairs are compared first, then every
 * printable character is sent through both steps to find gaps and clashes.
 */
#include "platform/UsLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {
namespace {

// The low byte is the key, 0x100 adds Shift and 0x200 adds Ctrl: '!' is 0x131, Shift with the 1
// key (0x31), and '\x01' is 0x241, Ctrl with A. A character without a key gives -1.
TEST(UsLayout, CharactersMapToTheirKeysAndShiftState) {
  const std::vector<std::pair<char, int>> Cases = {
      {'a', 0x41},     {'z', 0x5A},     {'A', 0x141},    {'Z', 0x15A}, {'0', 0x30},  {'9', 0x39},
      {'!', 0x131},    {'@', 0x132},    {'(', 0x139},    {')', 0x130}, {'^', 0x136}, {'%', 0x135},
      {'[', 0xDB},     {']', 0xDD},     {'{', 0x1DB},    {'}', 0x1DD}, {'/', 0xBF},  {'?', 0x1BF},
      {'\'', 0xDE},    {'"', 0x1DE},    {'`', 0xC0},     {'~', 0x1C0}, {'+', 0x1BB}, {'-', 0xBD},
      {' ', 0x20},     {'\r', 0x0D},    {'\n', 0x20D},   {'\t', 0x09}, {'\b', 0x08}, {'\x1B', 0x1B},
      {'\x01', 0x241}, {'\x03', 0x243}, {'\x7F', 0x208}, {'\0', -1},   {'\x1C', -1}, {'\x80', -1},
      {'\xE9', -1},    {'\xFF', -1},
  };
  for (const auto& [C, Code] : Cases) {
    // Goes through unsigned char so that '\xE9' is shown as 233 even where char is signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(C)));
    EXPECT_EQ(UsVkKeyScan(C), Code);
  }
}

// Every printable character has a key, no two share a key and shift state,
// and the key has a scan code: a slip in the tables shows as a collision or
// a key the backends cannot press.
TEST(UsLayout, EveryPrintableCharacterHasItsOwnPressableKey) {
  std::map<int, char> Seen;
  for (int C = 0x20; C <= 0x7E; ++C) {
    SCOPED_TRACE(std::string(1, static_cast<char>(C)));
    const int16_t Code = UsVkKeyScan(static_cast<char>(C));
    // Must stop here on -1, whose low byte 0xFF would otherwise be looked up as a key.
    ASSERT_NE(Code, -1);
    EXPECT_EQ(Code & ~0x1FF, 0) << "only Shift may be needed";
    // emplace keeps the earlier entry on a clash, so the message can name the character that
    // already has this code.
    EXPECT_TRUE(Seen.emplace(Code, static_cast<char>(C)).second)
        << "shares its key with " << Seen[Code];
    EXPECT_NE(UsScanCode(static_cast<uint8_t>(Code & 0xFF)), 0);
  }
}

// A scan code of 0 means the key has none, as for 0x00, 0x07 and 0xFF.
TEST(UsLayout, ScanCodes) {
  const std::vector<std::pair<uint8_t, uint8_t>> Cases = {
      {'A', 0x1E},      {'Q', 0x10},       {'M', 0x32},        {'Z', 0x2C},        {'1', 0x02},
      {'9', 0x0A},      {'0', 0x0B},       {0x70, 0x3B},       {0x79, 0x44},       {0x7A, 0x57},
      {0x7B, 0x58},     {VK_RETURN, 0x1C}, {VK_ESCAPE, 0x01},  {VK_BACK, 0x0E},    {VK_TAB, 0x0F},
      {VK_SPACE, 0x39}, {VK_SHIFT, 0x2A},  {VK_CONTROL, 0x1D}, {VK_MENU, 0x38},    {0x24, 0x47},
      {0x2E, 0x53},     {0x21, 0x49},      {0x28, 0x50},       {VK_NUMLOCK, 0x45}, {0xDB, 0x1A},
      {0xDD, 0x1B},     {0xBF, 0x35},      {0x00, 0x00},       {0x07, 0x00},       {0xFF, 0x00},
  };
  for (const auto& [Vk, Scan] : Cases) {
    // Cast because a uint8_t would be printed as a character.
    SCOPED_TRACE(static_cast<int>(Vk));
    EXPECT_EQ(UsScanCode(Vk), Scan);
  }
}

} // namespace
} // namespace kelvo
