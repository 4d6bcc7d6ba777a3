#pragma once
// Tradeskill progression: after each successful craft, the key that starts
// the next one, cycling through a string of one-character keys, until a
// craft started by the last key reaches a target quality. A failed craft and
// the trainer's message resend the current key.
#include "automation/KeySender.h"
#include "automation/MainView.h"
#include "platform/Sound.h"

#include <cstdint>
#include <string>

namespace kelvo {

class TTradeskill final {
public:
  // Keys, Sound and View must outlive this object; ParsingEntireFile is read
  // at every step.
  TTradeskill(TKeySender& Keys, TSound& Sound, TMainView& View, const bool& ParsingEntireFile)
      : FKeys(Keys), FSound(Sound), FView(View), FParsingEntireFile(ParsingEntireFile) {}
  TTradeskill(const TTradeskill&) = delete;
  TTradeskill& operator=(const TTradeskill&) = delete;

  // The crafts to step through (empty: off), the quality to stop at (0 or
  // less: never) and the sound played when it is reached ("beep" in any case
  // for four tones, empty for none, else a sound name or file).
  std::string TradeskillProgression;
  int32_t TradeskillTargetQuality = 0;
  std::string TradeskillTargetSound;
  // 1-based position in TradeskillProgression of the craft under way. A chat
  // command may set any value; one outside the string sends nothing.
  int32_t TradeSkillProgressionIdx = 1;

  // The settings in the debug log, once at start.
  void ShowTradeskillSettings();
  // After a successful craft of Quality: the next key, or the stop at the
  // target.
  void CraftMade(int32_t Quality);
  void ParserCraftFailed();
  void ParserTrainerNeeded();
  // The key at the index; with the index outside the string, no key, one
  // debug-log line and the index back to 1.
  void SendTradeskillKey();

private:
  bool IndexInside() const;
  void ReportIndexOutside();
  void PlayTargetSound();

  TKeySender& FKeys;
  TSound& FSound;
  TMainView& FView;
  const bool& FParsingEntireFile;
};

} // namespace kelvo
