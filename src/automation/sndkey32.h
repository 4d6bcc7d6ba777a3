#pragma once
// The key language: a key string ("/face[cr]", "+(ab)c", "[f6 3]",
// "[DELAY 5]", "[[") turned into key events on a keyboard, in order. Every
// string the automation types is written in it: its own literals, the style
// profiles and what players ask for in chat.
#include "platform/Clock.h"
#include "platform/Keyboard.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

struct TKeyName {
  const char* Name; // upper case
  uint8_t Vk;
};

// The 42 key names, in ascending ASCII order of their names.
extern const TKeyName KeyNameTable[42];

// The virtual keys sent with the extended-key flag (PgUp-Down, Insert, Delete).
bool IsExtendedKey(uint8_t Vk);

// The virtual key of a name (without regard to case). Throws
// KelvoError("Invalid keyname [" + Name + "]") for a name not in the table.
uint8_t LookupKeyName(std::string_view Name);

// Types Keys on Keyboard; Clock sleeps for [DELAY n]. With Wait, the
// program's own pending key input is handled after every key event. Returns
// false (typing nothing) for an empty string, true once it is all typed.
// Throws KelvoError at the first bad element, after typing everything before
// it and releasing every modifier still held.
bool SendKeyString(TKeyboard& Keyboard, TClock& Clock, std::string_view Keys, bool Wait);

// Text written as a key string that types it literally: "[[" for "[", a
// one-character bracket element ("[+]") for the characters that act ("+",
// "^", "%", "~", "(", ")") and for "}", which after a bracket element would
// be read as a key of its own. Characters Keyboard has no key for are left
// out and appended to LeftOut.
std::string LiteralKeys(TKeyboard& Keyboard, std::string_view Text, std::string& LeftOut);

} // namespace kelvo
