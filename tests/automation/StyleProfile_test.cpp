/*
 * Checks how a hunting style profile is read from ini text into TStyleControlInfo, reset, looked
 * up by slot and printed. Ini writes the text to a file in a temporary directory, LoadProfile
 * reads the profile's own Hunt_ section with Hunt_Default behind it, and the results are compared
 * field by field or through Describe. StringKeys and IntegerKeys pair a key name with a pointer to
 * its field, and the tests for defaults and fallback loop over them both to build the ini text and
 * to read the results. Values are chosen to differ by key or section, so a wrong source shows up
 * in the failure.
 */
#include "automation/StyleProfile.h"

#include "TestUtil.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelvo {
namespace {

using T = TStyleControlInfo;

// Google Test builds a new fixture object for each test, so no test sees an ini file that another
// one wrote.
class StyleProfileTest : public ::testing::Test {
protected:
  // The path is fixed, so a test that needs two different profiles at once should put both
  // sections in one text, as the fallback test does, rather than call this twice.
  TIniFile Ini(const std::string& Text) {
    const std::string Path = Dir / "kelvo.ini";
    test::WriteFile(Path, Text);
    return TIniFile(Path);
  }
  test::TTempDir Dir;
};

// Every settings key with its field, so that a key read into the wrong field
// or under a misspelt name shows up.
const std::vector<std::pair<const char*, std::string T::*>> StringKeys = {
    {"EnterCombat", &T::EnterCombat},
    {"StyleBlock1", &T::StyleBlock1},
    {"StyleBlock2", &T::StyleBlock2},
    {"StyleBlock3", &T::StyleBlock3},
    {"StyleParry1", &T::StyleParry1},
    {"StyleParry2", &T::StyleParry2},
    {"StyleParry3", &T::StyleParry3},
    {"StyleDefault1", &T::StyleDefault1},
    {"StyleDefault2", &T::StyleDefault2},
    {"StyleDefault3", &T::StyleDefault3},
    {"Pull", &T::Pull},
    {"DirectDamage", &T::DirectDamage},
    {"Buff", &T::Buff},
    {"Hunt", &T::Hunt},
};
// Kept apart from the strings because a pointer to an int32_t member has another type. The
// position of a row matters too: the fallback test puts rows with an even index in the profile and
// derives the expected number from the index.
const std::vector<std::pair<const char*, int32_t T::*>> IntegerKeys = {
    {"QuickbarPageBuff", &T::QuickbarPageBuff},
    {"QuickbarPageCombat", &T::QuickbarPageCombat},
    {"BuffTimeout", &T::BuffTimeout},
    {"DirectDamageTimeout", &T::DirectDamageTimeout},
    {"MaxRandomMobSelect", &T::MaxRandomMobSelect},
    {"MinDamageForRest", &T::MinDamageForRest},
    {"PullTimeout", &T::PullTimeout},
};

// Loading from a file without Hunt_ sections does not give the values of a new object. EnterCombat
// becomes empty instead of "[f6]" and DirectDamageTimeout becomes 0 instead of 20, while the other
// fields agree. The comparison also fixes the layout of Describe: lines are joined by CR LF and
// the last one has no line end.
TEST_F(StyleProfileTest, WithoutProfilesTheBuiltInLoadDefaultsApply) {
  TStyleControlInfo Info;
  Info.LoadProfile(Ini("[FileName]\nMRUCount=0\n"), "Default");
  EXPECT_EQ(Info.Describe(), "Style Profile: Default\r\n"
                             "  Hunt: \r\n"
                             "  MaxRandomMobSelect: 1\r\n"
                             "  QuickbarPageCombat: 1\r\n"
                             "  EnterCombat: \r\n"
                             "  StyleDefault: , , \r\n"
                             "  StyleBlock: , , \r\n"
                             "  StyleParry: , , \r\n"
                             "  Pull: \r\n"
                             "  PullTimeout: 0\r\n"
                             "  DirectDamage:  (0 sec timeout)\r\n"
                             "  Buff: [PAGE 1]  (600 sec timeout)\r\n"
                             "  MinDamageForRest: 0");
}

// The values of a new object are written out here, then serve as the reference for SetDefaults.
TEST_F(StyleProfileTest, NewObjectAndSetDefaults) {
  const TStyleControlInfo Fresh;
  EXPECT_EQ(Fresh.EnterCombat, "[f6]");
  EXPECT_EQ(Fresh.QuickbarPageBuff, 1);
  EXPECT_EQ(Fresh.QuickbarPageCombat, 1);
  EXPECT_EQ(Fresh.BuffTimeout, 600);
  EXPECT_EQ(Fresh.DirectDamageTimeout, 20);
  EXPECT_EQ(Fresh.MaxRandomMobSelect, 1);
  EXPECT_EQ(Fresh.MinDamageForRest, 0);
  EXPECT_EQ(Fresh.PullTimeout, 0);
  // EnterCombat is left out because it is the one string that does not start empty.
  for (const auto& [Key, Field] : StringKeys) {
    if (Field != &T::EnterCombat) {
      EXPECT_EQ(Fresh.*Field, "") << Key;
    }
  }
  EXPECT_EQ(Fresh.ProfileName, "");

  // SetDefaults after a load must reset every field; Describe shows them all.
  std::string Text = "[Hunt_X]\n";
  // Both "v" and 77 differ from the default of any field, so a field that SetDefaults forgets
  // stays visible in the text.
  for (const auto& [Key, Field] : StringKeys)
    Text += std::string(Key) + "=v\n";
  for (const auto& [Key, Field] : IntegerKeys)
    Text += std::string(Key) + "=77\n";
  TStyleControlInfo Info;
  Info.LoadProfile(Ini(Text), "X");
  // Without this check a load that read nothing could let the comparison after SetDefaults pass
  // for the wrong reason.
  ASSERT_NE(Info.Describe(), Fresh.Describe());
  Info.SetDefaults();
  // The first line of Describe holds the profile name, so this also requires SetDefaults to clear
  // "X".
  EXPECT_EQ(Info.Describe(), Fresh.Describe());
}

// The section is written as "hunt_melee" but loaded as "Melee", so the section name must match in
// any case.
TEST_F(StyleProfileTest, EveryKeyFallsBackFromProfileToHuntDefault) {
  // Hunt_Default sets every key; the profile overrides every other one.
  std::string Shared = "[Hunt_Default]\n", Own = "[hunt_melee]\n";
  for (size_t I = 0; I < StringKeys.size(); ++I) {
    Shared += std::string(StringKeys[I].first) + "=d" + std::to_string(I) + "\n";
    // Even rows are overridden. EnterCombat at index 0 should load as "p0", while StyleBlock1 at
    // index 1 keeps "d1".
    if (I % 2 == 0)
      Own += std::string(StringKeys[I].first) + "=p" + std::to_string(I) + "\n";
  }
  for (size_t I = 0; I < IntegerKeys.size(); ++I) {
    Shared += std::string(IntegerKeys[I].first) + "=" + std::to_string(100 + I) + "\n";
    // The same pattern in numbers: index 0 gives 200 from the profile, index 1 gives 101 from
    // Hunt_Default.
    if (I % 2 == 0)
      Own += std::string(IntegerKeys[I].first) + "=" + std::to_string(200 + I) + "\n";
  }
  const TIniFile File = Ini(Shared + Own);

  TStyleControlInfo Info;
  Info.LoadProfile(File, "Melee");
  EXPECT_EQ(Info.ProfileName, "Melee");
  for (size_t I = 0; I < StringKeys.size(); ++I)
    EXPECT_EQ(Info.*StringKeys[I].second, (I % 2 == 0 ? "p" : "d") + std::to_string(I))
        << StringKeys[I].first;
  for (size_t I = 0; I < IntegerKeys.size(); ++I)
    EXPECT_EQ(Info.*IntegerKeys[I].second, static_cast<int32_t>((I % 2 == 0 ? 200 : 100) + I))
        << IntegerKeys[I].first;

  // A profile without a section of its own is Hunt_Default under its name.
  Info.LoadProfile(File, "Caster");
  // Info still holds the Melee values at this point. Finding "d0" where "p0" was shows that a load
  // replaces what an earlier one left.
  EXPECT_EQ(Info.ProfileName, "Caster");
  for (size_t I = 0; I < StringKeys.size(); ++I)
    EXPECT_EQ(Info.*StringKeys[I].second, "d" + std::to_string(I)) << StringKeys[I].first;
  for (size_t I = 0; I < IntegerKeys.size(); ++I)
    EXPECT_EQ(Info.*IntegerKeys[I].second, static_cast<int32_t>(100 + I)) << IntegerKeys[I].first;
}

// Strings and integers fall back by different rules. A string key that is present but empty in the
// profile counts as its value, while an integer that is empty or cannot be parsed passes on to
// Hunt_Default and then to the caller's default.
TEST_F(StyleProfileTest, ReadOneKey) {
  const TIniFile File = Ini("[Hunt_Default]\n"
                            "EnterCombat=[f6]\n"
                            "Pull=[f1]\n"
                            "PullTimeout=15\n"
                            "BuffTimeout=300\n"
                            "MinDamageForRest=\n"
                            "[Hunt_A]\n"
                            "Pull=\n"
                            "PullTimeout=0x3E8\n"
                            "BuffTimeout=soon\n"
                            "MinDamageForRest=abc\n"
                            "DirectDamageTimeout=\n"
                            "QuickbarPageBuff=$10\n");
  struct {
    const char* Key;
    std::string Want;
  } Strings[] = {
      {"EnterCombat", "[f6]"}, // only in Hunt_Default
      {"Pull", ""},            // present but empty in the profile
      {"Buff", ""},            // nowhere
  };
  for (const auto& C : Strings)
    EXPECT_EQ(T::ReadProfileString(File, "A", C.Key), C.Want) << C.Key;

  // The default of 9 for MinDamageForRest appears nowhere in the ini text, so getting 9 back
  // proves it came from the argument. The -4 shows that a negative default is returned unchanged.
  struct {
    const char* Key;
    int32_t Default, Want;
  } Integers[] = {
      {"PullTimeout", 0, 1000},        // hexadecimal in the profile
      {"QuickbarPageBuff", 1, 16},     // "$" hexadecimal
      {"BuffTimeout", 600, 300},       // not a number: Hunt_Default's value
      {"MinDamageForRest", 9, 9},      // not a number, empty in Hunt_Default
      {"DirectDamageTimeout", 20, 20}, // empty in the profile, absent in Hunt_Default
      {"MaxRandomMobSelect", -4, -4},  // nowhere
  };
  for (const auto& C : Integers)
    EXPECT_EQ(T::ReadProfileInteger(File, "A", C.Key, C.Default), C.Want) << C.Key;
}

// Nine different values go in, so two slots that are swapped cannot go unnoticed.
TEST_F(StyleProfileTest, StyleKeysBySlot) {
  TStyleControlInfo Info;
  Info.StyleDefault1 = "d1";
  Info.StyleDefault2 = "d2";
  Info.StyleDefault3 = "d3";
  Info.StyleBlock1 = "b1";
  Info.StyleBlock2 = "b2";
  Info.StyleBlock3 = "b3";
  Info.StyleParry1 = "p1";
  Info.StyleParry2 = "p2";
  Info.StyleParry3 = "p3";
  // The even slots from 2 to 18 map to the default, block and parry keys, three of each in that
  // order. Zero, odd slots and those above 18 give an empty string, up to 255, the largest
  // uint8_t.
  const std::pair<uint8_t, const char*> Slots[] = {
      {2, "d1"},  {4, "d2"},  {6, "d3"},  {8, "b1"}, {10, "b2"}, {12, "b3"},
      {14, "p1"}, {16, "p2"}, {18, "p3"}, {0, ""},   {1, ""},    {3, ""},
      {9, ""},    {17, ""},   {19, ""},   {20, ""},  {255, ""}};
  // The cast makes a failure print the slot as a number, since a uint8_t would be streamed as a
  // character.
  for (const auto& [Slot, Want] : Slots)
    EXPECT_EQ(Info.StyleKeys(Slot), Want) << int(Slot);
}

// Percent signs in names and values must come out as they went in. If Describe used the text as a
// printf format, "%s" and "%n" would read or write through arguments that do not exist.
TEST_F(StyleProfileTest, DescribeCopiesProfileTextVerbatim) {
  TStyleControlInfo Info;
  Info.LoadProfile(Ini("[Hunt_%s%n]\n"
                       "Hunt=100% %d\n"
                       "Buff=\xE9t\xE9 %s\n"
                       "StyleParry2=%%\n"),
                   "%s%n");
  const std::string Text = Info.Describe();
  // Cutting at the first CR leaves just the heading line, with the profile name in it.
  EXPECT_EQ(Text.substr(0, Text.find('\r')), "Style Profile: %s%n");
  EXPECT_NE(Text.find("\r\n  Hunt: 100% %d\r\n"), std::string::npos) << Text;
  // StyleParry2 is the middle of three, so its text stands between two empty entries, and "%%"
  // must not shrink to "%".
  EXPECT_NE(Text.find("\r\n  StyleParry: , %%, \r\n"), std::string::npos) << Text;
  // The byte E9 must also pass through unchanged. The page and the timeout are the defaults used
  // when loading, as the section sets neither.
  EXPECT_NE(Text.find("\r\n  Buff: [PAGE 1] \xE9t\xE9 %s (600 sec timeout)\r\n"), std::string::npos)
      << Text;
}

} // namespace
} // namespace kelvo
