#pragma once
// Opens a document, folder or web address with the system's default handler.
//
// Fire and forget: the handler (xdg-open on POSIX) is started detached, its
// output is discarded, and nothing waits for it or looks at its result.
// Safe from any thread.

#include <string>

namespace tarvolin {

void ShellOpen(const std::string& target);

}  // namespace tarvolin
