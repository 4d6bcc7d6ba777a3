#pragma once
// The commands the player says in the game's chat: they switch the hunt
// assist, choose the style profile, tune timings, query counters and type
// keys. The first command whose word begins the said text (without regard to
// case) is obeyed, and no other; the words without a value ("hunt", "xp",
// "killcount", "attackstate", "reset attackstate") only as whole words, so
// "hunter" and "xpath" are no commands. Most answer by typing a reply into the
// game's chat input, without Enter. Names and values in a reply are typed
// literally; the rest of "sendkeys " is a key string and acts as one.
#include "automation/HuntAssist.h"
#include "automation/KeySender.h"
#include "automation/StyleProfile.h"
#include "automation/Tradeskill.h"
#include "chatparse/ChatParse.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo {

class TChatCommands final {
public:
  // Every part given must outlive this object.
  TChatCommands(TKeySender& Keys, THuntAssist& HuntAssist, TStyleControlInfo& StyleProfile,
                TTradeskill& Tradeskill, TDAOCChatParser& Parser)
      : FKeys(Keys), FHunt(HuntAssist), FProfile(StyleProfile), FTradeskill(Tradeskill),
        FParser(Parser) {}
  TChatCommands(const TChatCommands&) = delete;
  TChatCommands& operator=(const TChatCommands&) = delete;

  // Loads a profile by name and answers (the engine's SelectStyleProfile);
  // "my plan is " does nothing without it.
  std::function<void(const std::string& Name)> SelectStyleProfile;

  // Matches and obeys one command; text that matches none is ignored. Errors
  // of the key language (a bad "sendkeys " string) propagate.
  void DoChatCommand(const std::string& Text);

private:
  // Field := the integer from 1-based character N + 1 to the end, or kept
  // when that is not an integer as a whole; the reply names the new value.
  void SetCommandValue(const std::string& Text, size_t N, int32_t& Field, const char* Name);

  TKeySender& FKeys;
  THuntAssist& FHunt;
  TStyleControlInfo& FProfile;
  TTradeskill& FTradeskill;
  TDAOCChatParser& FParser;
};

} // namespace kelvo
