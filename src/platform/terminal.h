#pragma once
// What the console front end needs to know about its terminal.
// Safe from any thread.

#include <cstdio>

namespace tarvolin {

// True when the stream is connected to a terminal.
bool IsTerminal(std::FILE* stream);
// The terminal's width in columns; 80 when it cannot be told.
int TerminalWidth(std::FILE* stream);
// True unless the NO_COLOR environment variable is set and not empty.
bool ColorAllowed();

}  // namespace tarvolin
