#include "zones/MobInfoModule.h"

namespace kelvo {

TdmdMobInfo::TdmdMobInfo() = default;

} // namespace kelvo
