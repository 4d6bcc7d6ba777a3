#pragma once
// The end of a mob service request that the user cancelled: not a failure to
// show in an error box, but its text is what the debug log says.
#include "common/KelvoError.h"

namespace kelvo {

class TMobCancelled final : public KelvoError {
public:
  TMobCancelled() : KelvoError("Mob search cancelled") {}
};

} // namespace kelvo
