#pragma once
// What reached the game as text: key events read back through the US layout
// into the characters they type, named keys as "[cr]", "[esc]" or "[f6]", and a key
// sent straight to the game window as "{5}".
#include "platform/UsLayout.h"
#include "platform/WindowSystem.h"
#include "platform/fake/FakeKeyboard.h"

#include <map>
#include <string>
#include <vector>

namespace kelvo::test {

inline std::string TypedText(const std::vector<TKeyRecord>& Keys, size_t From = 0) {
  static const std::map<uint16_t, char> Chars = [] {
    std::map<uint16_t, char> M;
    for (int C = 0x7E; C >= 0x20; --C)
      if (const int16_t Code = UsVkKeyScan(static_cast<char>(C)); Code != -1)
        M.emplace(static_cast<uint16_t>(Code & (0xFF | VkScanShift)), static_cast<char>(C));
    return M;
  }();
  std::string Out;
  bool Shift = false;
  for (size_t I = From; I < Keys.size(); ++I) {
    const TKeyRecord& R = Keys[I];
    if (R.Kind == TKeyRecord::Message) {
      if (R.Vk == WM_CHAR)
        Out += "{" + std::string(1, static_cast<char>(R.Scan)) + "}";
      continue;
    }
    if (R.Kind != TKeyRecord::Key)
      continue;
    const bool Up = R.Flags & KEYEVENTF_KEYUP;
    if (R.Vk == VK_SHIFT) {
      Shift = !Up;
      continue;
    }
    if (Up)
      continue;
    if (R.Vk == VK_RETURN)
      Out += "[cr]";
    else if (R.Vk == 0x1B)
      Out += "[esc]";
    else if (R.Vk >= 0x70 && R.Vk <= 0x7F)
      Out += "[f" + std::to_string(R.Vk - 0x6F) + "]";
    else if (const auto It = Chars.find(static_cast<uint16_t>(R.Vk | (Shift ? VkScanShift : 0)));
             It != Chars.end())
      Out += It->second;
    else
      Out += "[vk " + std::to_string(R.Vk) + "]";
  }
  return Out;
}

} // namespace kelvo::test
