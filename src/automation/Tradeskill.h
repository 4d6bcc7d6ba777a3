#pragma once
// Tradeskill progression: after each successful craft, the next one until a
// target quality is reached. For now it keeps its settings.
#include <cstdint>
#include <string>

namespace kelvo {

class TTradeskill final {
public:
  // The crafts to step through (empty: off), the quality to stop at and the
  // sound played when it is reached.
  std::string TradeskillProgression;
  int32_t TradeskillTargetQuality = 0;
  std::string TradeskillTargetSound;
  // 1-based position in TradeskillProgression.
  int32_t TradeSkillProgressionIdx = 0;
};

} // namespace kelvo
