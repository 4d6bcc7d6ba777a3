#include "automation/ChatCommands.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

namespace kelvo {

namespace {

// The text begins with Word; the word's trailing blank, where it has one,
// must be there too.
bool IsCommand(std::string_view Text, std::string_view Word) {
  return Text.size() >= Word.size() && SameText(Text.substr(0, Word.size()), Word);
}

// A letter or digit of the game's Latin-1 text.
bool IsWordChar(unsigned char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
         (C >= 0xC0 && C != 0xD7 && C != 0xF7);
}

// The text begins with the whole word Word: the text ends after it or goes on
// with a character that is not a letter or digit, so that "hunter LFG" is
// not "hunt" and "xpath" is not "xp", while "hunt!" and "xp?" are.
bool IsWordCommand(std::string_view Text, std::string_view Word) {
  return IsCommand(Text, Word) &&
         (Text.size() == Word.size() || !IsWordChar(static_cast<unsigned char>(Text[Word.size()])));
}

} // namespace

void TChatCommands::DoChatCommand(const std::string& Text) {
  const auto Rest = [&Text](std::string_view Word) { return Text.substr(Word.size()); };
  if (IsCommand(Text, "hunting ")) {
    FProfile.Hunt = Rest("hunting ");
    FKeys.DoSendKeys("'Autohunt set to [[" + FKeys.LiteralText(FProfile.Hunt) + "]");
  } else if (IsCommand(Text, "my plan is ")) {
    if (SelectStyleProfile)
      SelectStyleProfile(Rest("my plan is "));
  } else if (IsWordCommand(Text, "hunt")) {
    FHunt.SetAttackState(1);
  } else if (IsWordCommand(Text, "reset attackstate")) {
    FHunt.SetAttackState(0);
  } else if (IsWordCommand(Text, "xp")) {
    FKeys.DoSendKeys("'Experience earned: " +
                     FKeys.LiteralText(FormatThousands64(FParser.Experience)));
  } else if (IsWordCommand(Text, "killcount")) {
    // Without a current enemy there is nothing to count, and no later
    // command is tried.
    if (const TAttackStats* Enemy = FParser.Enemies.Current)
      FKeys.DoSendKeys("'" + FKeys.LiteralText(Enemy->Name) + " killed " +
                       std::to_string(Enemy->Kills) + " times");
  } else if (IsWordCommand(Text, "attackstate")) {
    FKeys.DoSendKeys("'Attackstate " + std::to_string(FHunt.AttackState) + " style " +
                     std::to_string(FHunt.NextStyle));
  } else if (IsCommand(Text, "styletimingfudge ")) {
    SetCommandValue(Text, 17, FHunt.StyleTimingFudge, "StyleTimingFudge");
  } else if (IsCommand(Text, "minstyletimingfudge ")) {
    SetCommandValue(Text, 20, FHunt.MinStyleTimingFudge, "MinStyleTimingFudge");
  } else if (IsCommand(Text, "tradeskillprogressionidx ")) {
    SetCommandValue(Text, 25, FTradeskill.TradeSkillProgressionIdx, "TradeSkillProgressionIdx");
  } else if (IsCommand(Text, "maxrandommobselect ")) {
    SetCommandValue(Text, 19, FProfile.MaxRandomMobSelect, "MaxRandomMobSelect");
  } else if (IsCommand(Text, "sendkeys ")) {
    FKeys.DoSendKeys(Rest("sendkeys "));
  } else if (IsCommand(Text, "ssendkeys ")) {
    FKeys.DoSendKeys(Rest("ssendkeys "));
  }
}

void TChatCommands::SetCommandValue(const std::string& Text, size_t N, int32_t& Field,
                                    const char* Name) {
  Field = StrToIntDef(std::string_view(Text).substr(N), Field);
  FKeys.DoSendKeys("'" + std::string(Name) + " set to [[" + std::to_string(Field) + "]");
}

} // namespace kelvo
