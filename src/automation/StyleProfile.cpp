#include "automation/StyleProfile.h"

#include "common/IniFile.h"

namespace kelvo {

namespace {

const std::string DefaultSection = "Hunt_Default";

std::string SectionOf(const std::string& Name) {
  return "Hunt_" + Name;
}

} // namespace

void TStyleControlInfo::SetDefaults() {
  EnterCombat = "[f6]";
  QuickbarPageBuff = 1;
  StyleBlock2.clear();
  StyleParry1.clear();
  StyleBlock3.clear();
  StyleBlock1.clear();
  StyleParry2.clear();
  StyleDefault3.clear();
  StyleDefault2.clear();
  StyleDefault1.clear();
  StyleParry3.clear();
  QuickbarPageCombat = 1;
  DirectDamage.clear();
  Pull.clear();
  Buff.clear();
  BuffTimeout = 600;
  DirectDamageTimeout = 20;
  MaxRandomMobSelect = 1;
  ProfileName.clear();
  Hunt.clear();
  MinDamageForRest = 0;
  PullTimeout = 0;
}

std::string TStyleControlInfo::ReadProfileString(const TIniFile& Ini, const std::string& Name,
                                                 const std::string& Key) {
  // Presence, not emptiness, decides: an empty value in the profile's own
  // section deliberately clears what Hunt_Default sets.
  // ReadString gives a present key's value, empty or not, and its default
  // only for a missing key.
  return Ini.ReadString(SectionOf(Name), Key, Ini.ReadString(DefaultSection, Key, ""));
}

int32_t TStyleControlInfo::ReadProfileInteger(const TIniFile& Ini, const std::string& Name,
                                              const std::string& Key, int32_t Default) {
  // ReadInteger already gives its default for a missing key and for text
  // that is not a number, which is exactly the fallback wanted at each step.
  const int32_t Shared = Ini.ReadInteger(DefaultSection, Key, Default);
  return Ini.ReadInteger(SectionOf(Name), Key, Shared);
}

void TStyleControlInfo::LoadProfile(const TIniFile& Ini, const std::string& Name) {
  const auto Str = [&](const char* Key) { return ReadProfileString(Ini, Name, Key); };
  const auto Int = [&](const char* Key, int32_t Default) {
    return ReadProfileInteger(Ini, Name, Key, Default);
  };
  // The built-in defaults here differ from SetDefaults on purpose: a profile
  // without EnterCombat opens without a key, not with the new object's one.
  ProfileName = Name;
  QuickbarPageCombat = Int("QuickbarPageCombat", 1);
  MaxRandomMobSelect = Int("MaxRandomMobSelect", 1);
  Hunt = Str("Hunt");
  MinDamageForRest = Int("MinDamageForRest", 0);
  EnterCombat = Str("EnterCombat");
  StyleBlock1 = Str("StyleBlock1");
  StyleBlock2 = Str("StyleBlock2");
  StyleBlock3 = Str("StyleBlock3");
  StyleParry1 = Str("StyleParry1");
  StyleParry2 = Str("StyleParry2");
  StyleParry3 = Str("StyleParry3");
  StyleDefault1 = Str("StyleDefault1");
  StyleDefault2 = Str("StyleDefault2");
  StyleDefault3 = Str("StyleDefault3");
  Pull = Str("Pull");
  PullTimeout = Int("PullTimeout", 0);
  DirectDamage = Str("DirectDamage");
  DirectDamageTimeout = Int("DirectDamageTimeout", 0);
  QuickbarPageBuff = Int("QuickbarPageBuff", 1);
  Buff = Str("Buff");
  BuffTimeout = Int("BuffTimeout", 600);
}

std::string TStyleControlInfo::StyleKeys(uint8_t Slot) const {
  switch (Slot) {
  case 2:
    return StyleDefault1;
  case 4:
    return StyleDefault2;
  case 6:
    return StyleDefault3;
  case 8:
    return StyleBlock1;
  case 10:
    return StyleBlock2;
  case 12:
    return StyleBlock3;
  case 14:
    return StyleParry1;
  case 16:
    return StyleParry2;
  case 18:
    return StyleParry3;
  default:
    return {};
  }
}

std::string TStyleControlInfo::Describe() const {
  // Built by concatenation: profile text is the user's and may hold '%'.
  const auto N = [](int32_t V) { return std::to_string(V); };
  std::string S;
  S += "Style Profile: " + ProfileName;
  S += "\r\n  Hunt: " + Hunt;
  S += "\r\n  MaxRandomMobSelect: " + N(MaxRandomMobSelect);
  S += "\r\n  QuickbarPageCombat: " + N(QuickbarPageCombat);
  S += "\r\n  EnterCombat: " + EnterCombat;
  S += "\r\n  StyleDefault: " + StyleDefault1 + ", " + StyleDefault2 + ", " + StyleDefault3;
  S += "\r\n  StyleBlock: " + StyleBlock1 + ", " + StyleBlock2 + ", " + StyleBlock3;
  S += "\r\n  StyleParry: " + StyleParry1 + ", " + StyleParry2 + ", " + StyleParry3;
  S += "\r\n  Pull: " + Pull;
  S += "\r\n  PullTimeout: " + N(PullTimeout);
  S += "\r\n  DirectDamage: " + DirectDamage + " (" + N(DirectDamageTimeout) + " sec timeout)";
  S += "\r\n  Buff: [PAGE " + N(QuickbarPageBuff) + "] " + Buff + " (" + N(BuffTimeout) +
       " sec timeout)";
  S += "\r\n  MinDamageForRest: " + N(MinDamageForRest);
  return S;
}

} // namespace kelvo
