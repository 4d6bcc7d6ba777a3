#pragma once
// A style profile: which quickbar keys the automation presses for the opening
// attack, the follow-up styles after a block, a parry or a plain hit, pulling,
// direct damage and buffs. Profiles live in the settings file as sections
// "Hunt_<name>"; a key missing there falls back to section "Hunt_Default",
// and one missing there too to a built-in default.
#include <cstdint>
#include <string>

namespace kelvo {

class TIniFile;

class TStyleControlInfo final {
public:
  TStyleControlInfo() { SetDefaults(); }

  // The values of a new object.
  void SetDefaults();

  // Replaces every field with the profile Name read from Ini.
  void LoadProfile(const TIniFile& Ini, const std::string& Name);

  // One key of profile Name: its value in "Hunt_<Name>", else in
  // "Hunt_Default", else Default. A key present with an empty value counts as
  // present; an integer that is not a number falls back one step.
  static std::string ReadProfileString(const TIniFile& Ini, const std::string& Name,
                                       const std::string& Key);
  static int32_t ReadProfileInteger(const TIniFile& Ini, const std::string& Name,
                                    const std::string& Key, int32_t Default);

  // The key list for a style slot: 2, 4, 6 are the plain follow-ups, 8, 10,
  // 12 those after a block, 14, 16, 18 those after a parry; any other slot
  // has none.
  std::string StyleKeys(uint8_t Slot) const;

  // The profile as multi-line text for the user, CR LF between lines.
  std::string Describe() const;

  std::string EnterCombat;
  int32_t QuickbarPageBuff = 0;
  std::string StyleBlock2;
  std::string StyleParry1;
  std::string StyleBlock3;
  std::string StyleBlock1;
  std::string StyleParry2;
  std::string StyleDefault3;
  std::string StyleDefault2;
  std::string StyleDefault1;
  std::string StyleParry3;
  int32_t QuickbarPageCombat = 0;
  std::string DirectDamage;
  std::string Pull;
  std::string Buff;
  int32_t BuffTimeout = 0;         // seconds
  int32_t DirectDamageTimeout = 0; // seconds
  int32_t MaxRandomMobSelect = 0;
  std::string ProfileName;
  std::string Hunt;
  int32_t MinDamageForRest = 0;
  int32_t PullTimeout = 0; // seconds
};

} // namespace kelvo
