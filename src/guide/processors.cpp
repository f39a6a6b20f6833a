/*
 * Counts the processors in the calling thread's affinity mask; a failed query gives false.
 */
#include "guide/processors.h"

#include <sched.h>

namespace hytra {

bool MoreThanOneProcessor() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  return ::sched_getaffinity(0, sizeof processors, &processors) == 0 &&
         CPU_COUNT(&processors) > 1;
}

}  // namespace hytra
