#include "automation/sndkey32.h"

#include "common/KelvoError.h"
#include "common/Text.h"
#include "platform/UsLayout.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace kelvo {

const TKeyName KeyNameTable[42] = {
    {"BACKSPACE", 0x08}, {"BKSP", 0x08},  {"BREAK", 0x03}, {"BS", 0x08},     {"CAPSLOCK", 0x14},
    {"CLEAR", 0x0C},     {"CR", 0x0D},    {"DEL", 0x2E},   {"DELETE", 0x2E}, {"DOWN", 0x28},
    {"END", 0x23},       {"ENTER", 0x0D}, {"ESC", 0x1B},   {"ESCAPE", 0x1B}, {"F1", 0x70},
    {"F10", 0x79},       {"F11", 0x7A},   {"F12", 0x7B},   {"F13", 0x7C},    {"F14", 0x7D},
    {"F15", 0x7E},       {"F16", 0x7F},   {"F2", 0x71},    {"F3", 0x72},     {"F4", 0x73},
    {"F5", 0x74},        {"F6", 0x75},    {"F7", 0x76},    {"F8", 0x77},     {"F9", 0x78},
    {"HELP", 0x2F},      {"HOME", 0x24},  {"INS", 0x2D},   {"LEFT", 0x25},   {"NUMLOCK", 0x90},
    {"PGDN", 0x22},      {"PGUP", 0x21},  {"PRTSC", 0x2A}, {"RIGHT", 0x27},  {"SCROLLLOCK", 0x91},
    {"TAB", 0x09},       {"UP", 0x26},
};

namespace {

// The "[" and "]" keys of the US layout: "[[" types the first, "]}" the
// second with Shift.
constexpr uint8_t VkOpenBracket = 0xDB, VkCloseBracket = 0xDD;
constexpr size_t MaxNameLength = 20;
constexpr uint32_t MaxCount = 65535;

char UpperAscii(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// The repeat count: an optional sign and decimal digits, nothing else (no
// blanks, no hexadecimal), and it must fit a signed 32-bit integer. Counts
// are small numbers written by hand; a laxer reading would only turn typos
// into keys typed.
std::optional<int64_t> ParseCount(std::string_view S) {
  size_t I = 0;
  bool Negative = false;
  if (I < S.size() && (S[I] == '+' || S[I] == '-'))
    Negative = S[I++] == '-';
  if (I == S.size())
    return std::nullopt;
  int64_t Value = 0;
  for (; I < S.size(); ++I) {
    if (S[I] < '0' || S[I] > '9')
      return std::nullopt;
    Value = Value * 10 + (S[I] - '0');
    if (Value > int64_t{std::numeric_limits<int32_t>::max()} + (Negative ? 1 : 0))
      return std::nullopt;
  }
  return Negative ? -Value : Value;
}

// One call of SendKeyString: the modifiers held by "+", "^", "%" and whether
// a group is open live only as long as the string.
class TSender {
public:
  TSender(TKeyboard& Keyboard, TClock& Clock, bool Wait)
      : FKeyboard(Keyboard), FClock(Clock), FWait(Wait) {}

  void Send(std::string_view Keys) {
    FKeys = Keys;
    try {
      while (FPos < FKeys.size())
        Element();
    } catch (...) {
      // A stopped string must not leave Shift, Control or Alt down in the game.
      ReleaseHeld(true);
      throw;
    }
    // Likewise a string that ends inside an unclosed group.
    ReleaseHeld(true);
  }

private:
  void Event(uint8_t Vk, uint32_t Flags) {
    FKeyboard.KeybdEvent(Vk, static_cast<uint8_t>(FKeyboard.MapVirtualKey(Vk)), Flags);
    if (FWait)
      FKeyboard.DrainKeyMessages();
  }

  void Hold(uint8_t Vk, bool& Held) {
    Event(Vk, 0);
    Held = true;
  }

  // Inside a group the modifiers stay down until ")"; Force releases them
  // regardless (end of string, error).
  void ReleaseHeld(bool Force) {
    if (FGroup && !Force)
      return;
    if (FShift)
      Event(VK_SHIFT, KEYEVENTF_KEYUP);
    if (FControl)
      Event(VK_CONTROL, KEYEVENTF_KEYUP);
    if (FAlt)
      Event(VK_MENU, KEYEVENTF_KEYUP);
    FShift = FControl = FAlt = false;
  }

  void PressVk(uint8_t Vk, uint32_t Count) {
    if (Vk == VK_NUMLOCK) { // a toggle: flipped, never typed
      FKeyboard.SetNumLock(!FKeyboard.NumLockOn());
      return;
    }
    const uint32_t Extended = IsExtendedKey(Vk) ? uint32_t{KEYEVENTF_EXTENDEDKEY} : 0u;
    for (uint32_t I = 0; I < Count; ++I) {
      Event(Vk, Extended);
      Event(Vk, Extended | KEYEVENTF_KEYUP);
    }
  }

  // A key code with its shift state in the high byte: the modifiers it needs
  // go down around the key, whatever the prefixes already hold.
  void TypeCode(uint16_t Code, uint32_t Count) {
    static constexpr std::pair<uint16_t, uint8_t> Modifiers[] = {
        {VkScanShift, VK_SHIFT}, {VkScanControl, VK_CONTROL}, {VkScanAlt, VK_MENU}};
    for (const auto& [Bit, Vk] : Modifiers)
      if (Code & Bit)
        Event(Vk, 0);
    PressVk(static_cast<uint8_t>(Code & 0xFF), Count);
    for (const auto& [Bit, Vk] : Modifiers)
      if (Code & Bit)
        Event(Vk, KEYEVENTF_KEYUP);
  }

  void Element() {
    const char C = FKeys[FPos++];
    switch (C) {
    case '+':
      return Hold(VK_SHIFT, FShift);
    case '^':
      return Hold(VK_CONTROL, FControl);
    case '%':
      return Hold(VK_MENU, FAlt);
    case '(':
      FGroup = true;
      return;
    case ')':
      FGroup = false;
      return ReleaseHeld(false);
    case '~':
      TypeCode(VK_RETURN, 1);
      return ReleaseHeld(false);
    case '[':
      if (FPos < FKeys.size() && FKeys[FPos] == '[') {
        ++FPos;
        return TypeCode(VkOpenBracket, 1); // a literal "[" keeps the modifiers held
      }
      return Bracket();
    default:
      break;
    }
    const int16_t Code = FKeyboard.VkKeyScan(C);
    if (Code == -1)
      throw KelvoError("Invalid Key [" + std::string(1, C) + "]");
    TypeCode(static_cast<uint16_t>(Code), 1);
    ReleaseHeld(false);
  }

  // "[name]", "[name n]", "[DELAY n]", after the "[".
  void Bracket() {
    std::string Name;
    for (;;) {
      if (FPos >= FKeys.size())
        throw KelvoError("No closing brace");
      const char C = FKeys[FPos++];
      if (C == ']')
        break;
      if (Name.size() < MaxNameLength)
        Name += UpperAscii(C);
    }
    // "]}" types "}" whatever the brackets held: the name and its count are
    // not read at all, so they cannot fail.
    if (FPos < FKeys.size() && FKeys[FPos] == '}') {
      ++FPos;
      TypeCode(VkScanShift | VkCloseBracket, 1);
      return ReleaseHeld(false);
    }
    uint32_t Count = 1;
    if (const size_t Space = Name.find(' '); Space != std::string::npos) {
      const std::string Text = Name.substr(Space + 1);
      const std::optional<int64_t> Value = ParseCount(Text);
      if (!Value)
        throw KelvoError("'" + Text + "' is not a valid integer value");
      if (*Value < 0 || *Value > MaxCount)
        throw KelvoError("Range check error");
      Count = static_cast<uint32_t>(*Value);
      Name.resize(Space);
    }
    uint16_t Code;
    if (Name.size() == 1) {
      const int16_t Scanned = FKeyboard.VkKeyScan(Name[0]);
      if (Scanned == -1)
        throw KelvoError("Range check error");
      Code = static_cast<uint16_t>(Scanned);
    } else if (Name == "DELAY") {
      FClock.Sleep(Count * 100);
      return;
    } else {
      Code = LookupKeyName(Name);
    }
    TypeCode(Code, Count);
    ReleaseHeld(false);
  }

  TKeyboard& FKeyboard;
  TClock& FClock;
  const bool FWait;
  std::string_view FKeys;
  size_t FPos = 0;
  bool FShift = false, FControl = false, FAlt = false, FGroup = false;
};

} // namespace

bool IsExtendedKey(uint8_t Vk) {
  return (Vk >= 0x21 && Vk <= 0x28) || Vk == 0x2D || Vk == 0x2E;
}

uint8_t LookupKeyName(std::string_view Name) {
  const auto* End = std::end(KeyNameTable);
  const auto* It = std::lower_bound(
      std::begin(KeyNameTable), End, Name,
      [](const TKeyName& K, std::string_view N) { return CompareText(K.Name, N) < 0; });
  if (It == End || CompareText(It->Name, Name) != 0)
    throw KelvoError("Invalid keyname [" + std::string(Name) + "]");
  return It->Vk;
}

std::string LiteralKeys(TKeyboard& Keyboard, std::string_view Text, std::string& LeftOut) {
  std::string Keys;
  Keys.reserve(Text.size());
  for (const char C : Text) {
    switch (C) {
    case '[':
      Keys += "[[";
      continue;
    case '+':
    case '^':
    case '%':
    case '~':
    case '(':
    case ')':
    case '}':
      Keys += {'[', C, ']'};
      continue;
    default:
      break;
    }
    if (Keyboard.VkKeyScan(C) == -1)
      LeftOut += C;
    else
      Keys += C;
  }
  return Keys;
}

bool SendKeyString(TKeyboard& Keyboard, TClock& Clock, std::string_view Keys, bool Wait) {
  if (Keys.empty())
    return false;
  TSender(Keyboard, Clock, Wait).Send(Keys);
  return true;
}

} // namespace kelvo
