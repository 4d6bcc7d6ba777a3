#pragma once
#include <cstdint>

namespace kelvo {

// Sets the scheduling priority of the calling thread from the settings'
// scale -2 (lowest) .. 2 (highest), which maps onto nice values 10, 5, 0,
// -5, -10. False, with the priority unchanged, for a value outside the scale
// or one the system refuses (raising the priority usually needs privileges).
bool SetThreadPriority(int32_t WindowsPriority);

} // namespace kelvo
