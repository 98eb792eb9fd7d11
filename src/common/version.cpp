/*
 * Hands out the version text that the build defines as TARVOLIN_VERSION.
 */
#include "common/version.h"

namespace tarvolin {

const char* Version() { return TARVOLIN_VERSION; }

}  // namespace tarvolin
