#pragma once

namespace tarvolin {

// The program's version, as "MAJOR.MINOR.PATCH".
const char* Version();

}  // namespace tarvolin
