#pragma once
// The program's heap on large pages, where the system offers them.
//
// Each 4 KiB page of fresh memory costs a fault on its first write, and
// under some virtual machines that fault costs about 10 microseconds: the
// tree, the lists and the decoding buffers of a help file of a few thousand
// pages touch a few hundred pages, which then costs as much as decoding a
// tenth of the file. A 2 MiB large page costs one fault and the zeroing of
// its bytes, a thirtieth of that per 4 KiB.

namespace tarvolin {

// Asks the system for large pages under the heap that the program's
// allocations will use from now on, and has every thread allocate from that
// one heap. Call it first thing in main, before any thread starts.
//
// Returns whether the heap's range was advised. Where it was not (the C
// library is not the one this knows, a limit on the program's data leaves
// no room, or the system refused), the C library keeps its own settings;
// where the system has no large page to give at the time, small ones come
// as before (on fragmented memory it may first compact some). Memory is
// counted in large pages: a run's peak resident size may grow by up to one
// large page.
bool PutHeapOnLargePages();

}  // namespace tarvolin
