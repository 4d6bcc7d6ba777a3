#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kelvo {

bool SetThreadPriority(int32_t WindowsPriority) {
  if (WindowsPriority < -2 || WindowsPriority > 2)
    return false;
  const int Nice = -5 * WindowsPriority;
  // Linux keeps the nice value per thread; a thread id addresses just this
  // thread and leaves the rest of the program as it is.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Nice) == 0;
}

} // namespace kelvo
