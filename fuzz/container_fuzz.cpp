// Fuzz target of the help-file container: parse a file from bytes, walk
// its tree and read every stream. Damaged input may only end in
// StorageError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/chm_archive.h"
#include "container/entry_reader.h"
#include "storage/its_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvolin;
  try {
    auto archive = ChmArchive::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.chm");
    // Declared lengths may reach thousands of times the input; bound the
    // work per input so the fuzzer keeps its pace.
    std::uint64_t budget = 4u << 20;
    std::uint8_t buffer[4096];
    for (std::size_t i = 0; i < archive->node_count() && budget > 0; ++i) {
      const auto& node = archive->node(static_cast<std::uint32_t>(i));
      for (std::uint32_t child = node.first_child; child != ChmArchive::kNoNode;
           child = archive->node(child).next_sibling)
        (void)archive->node(child).name();
      if (node.storage || node.entry < 0) continue;
      try {
        EntryReader reader(archive, archive->entry(static_cast<std::size_t>(node.entry)));
        while (budget > 0) {
          const std::size_t n = reader.Read(buffer);
          budget -= std::min<std::uint64_t>(budget, n + 1);
          if (n < sizeof buffer) break;
        }
      } catch (const StorageError&) {
        // One damaged stream; the others may still read.
      }
      (void)archive->FindEntry(node.path, true);
      (void)archive->FindStreamPath(ChmArchive::kRoot, node.path, false);
    }
  } catch (const StorageError&) {
  }
  return 0;
}
