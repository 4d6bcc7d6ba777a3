/*
 * Walks a string of single-character keys, one per crafting step, sending the next key each time
 * an item is made. The index is 1-based and shared by all the handlers: success advances it, while
 * a failure or a skill cap sends the current key again. Quality is compared with the target only
 * when the last step completes, and reaching it ends the cycle without a key.
 */
#include "automation/Tradeskill.h"

#include "common/Text.h"

namespace kelvo {

void TTradeskill::ShowTradeskillSettings() {
  if (TradeskillProgression.empty())
    return;
  FView.Log("Tradeskill progression set to: " + TradeskillProgression);
  if (TradeskillTargetQuality > 0)
    FView.Log("Will stop at " + std::to_string(TradeskillTargetQuality) +
              " or higher quality.  Notification sound: " + TradeskillTargetSound);
}

// The lower bound is tested first because a negative index cast to size_t would become huge.
bool TTradeskill::IndexInside() const {
  return TradeSkillProgressionIdx >= 1 &&
         static_cast<size_t>(TradeSkillProgressionIdx) <= TradeskillProgression.size();
}

void TTradeskill::ReportIndexOutside() {
  FView.Log("Tradeskill progression index " + std::to_string(TradeSkillProgressionIdx) +
            " is outside \"" + TradeskillProgression + "\": no key sent, index set to 1");
  TradeSkillProgressionIdx = 1;
}

void TTradeskill::CraftMade(int32_t Quality) {
  if (TradeskillProgression.empty())
    return;
  // Checked before stepping: an index a chat command put past the end must
  // neither wrap silently nor overflow when increased.
  if (!IndexInside())
    return ReportIndexOutside();
  if (static_cast<size_t>(TradeSkillProgressionIdx) == TradeskillProgression.size()) {
    // Wrapped before the quality test, so a stop also leaves the index at the first step. With
    // "123", success at index 3 sends "1" again unless the target is met.
    TradeSkillProgressionIdx = 1;
    if (TradeskillTargetQuality > 0 && Quality >= TradeskillTargetQuality) {
      FView.Log("Target tradeskill quality reached.  Not continuing.");
      // The log line is still written while a whole file is parsed, but old results make no sound.
      if (!FParsingEntireFile)
        PlayTargetSound();
      return;
    }
  } else {
    ++TradeSkillProgressionIdx;
  }
  SendTradeskillKey();
}

void TTradeskill::PlayTargetSound() {
  if (TradeskillTargetSound.empty())
    return;
  if (SameText(TradeskillTargetSound, "beep")) {
    for (const uint32_t Frequency : {1000u, 500u, 1000u, 500u})
      FSound.Beep(Frequency, 250);
    return;
  }
  FSound.PlaySound(TradeskillTargetSound);
}

void TTradeskill::ParserCraftFailed() {
  if (!TradeskillProgression.empty())
    SendTradeskillKey();
}

void TTradeskill::ParserTrainerNeeded() {
  if (TradeskillProgression.empty())
    return;
  FView.Log("Tradeskill capped! Progression \"" + TradeskillProgression + "\" Index " +
            std::to_string(TradeSkillProgressionIdx));
  SendTradeskillKey();
}

void TTradeskill::SendTradeskillKey() {
  if (!IndexInside())
    return ReportIndexOutside();
  FKeys.DoSendKeys(std::string(1, TradeskillProgression[TradeSkillProgressionIdx - 1]));
}

} // namespace kelvo
