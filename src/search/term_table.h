#pragma once
// TermTable: the search index's terms, each with its postings as the
// script writes them. A term is found by one lookup in an open-addressing
// table keyed as term_hash.h says; its id, given in the order the terms were
// first met, stays with it while the table grows or is released.
//
// Not thread safe: owned by one SearchIndex.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/term_hash.h"

namespace tarvolin {

class TermTable {
 public:
  // Each posting is page delta * 4 + weight: the page's number less that of
  // the term's page before (of 0 for the first), and 3 where the page's
  // title holds the term, else how often the page holds it, 0 for once, 1
  // for 2-3 times, 2 for more. A posting is written in groups of 5 bits, low ones first, each as
  // one character: kMoreDigits[group] when more groups follow, else
  // kLastDigits[group].
  static constexpr std::string_view kLastDigits = "0123456789abcdefghijklmnopqrstuv";
  static constexpr std::string_view kMoreDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz+/";

  // Builds the lookup again when it was released; call before Find.
  void PrepareLookup();
  // Frees the lookup (the terms and their postings stay), for when the last
  // page was added and the script is to be written next.
  void ReleaseLookup();

  // The id of a term, which is added when it is new. key is
  // term_hash::TermKey(term).
  std::uint32_t Find(std::uint64_t key, std::string_view term);
  // Asks the processor for the memory where Find(key, ...) starts.
  void PrefetchLookup(std::uint64_t key) const {
    term_hash::Prefetch(&slots_[term_hash::SlotOf(key, slots_.size() - 1)]);
  }
  // Asks the processor for the memory of a term's postings.
  void PrefetchPostings(std::uint32_t id) const { term_hash::Prefetch(&postings_[id]); }
  // Adds the posting of a page that holds the term count times, in its
  // title too when in_title, at `places` (the numbers of the page's words
  // that it is, ascending); pages come in ascending order. The places are
  // kept as the places script writes them: each as the difference to the
  // one before (to 0 for the first), in groups of 5 bits as a posting is,
  // and a ',' after the page's last.
  void AddPosting(std::uint32_t id, std::uint32_t page, std::uint32_t count, bool in_title,
                  std::span<const std::uint32_t> places);
  // Gives page p the number number[p] in every term's postings, which are
  // put in ascending order of the new numbers again (one term at a time, so
  // that little memory is needed beyond the lists), their places with them.
  void RenumberPages(const std::vector<std::uint32_t>& number);

  std::size_t Size() const { return postings_.size(); }
  std::string_view Term(std::uint32_t id) const {
    return std::string_view(term_bytes_)
        .substr(term_start_[id], term_start_[id + 1] - term_start_[id]);
  }
  // A term's postings, as the script writes them.
  const std::string& Postings(std::uint32_t id) const { return postings_[id].list; }
  // A term's places in the pages of its postings, as the script writes them.
  const std::string& Places(std::uint32_t id) const { return postings_[id].places; }
  // The bytes of every term together.
  std::size_t TermBytes() const { return term_bytes_.size(); }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t id = 0;    // id + 1; 0 for an empty slot
    std::uint16_t size = 0;  // the term's size in bytes
  };
  // What is kept of a term: most lists are short enough to stay inside the
  // string.
  struct TermPostings {
    std::uint32_t last_page = 0;  // the page of the last posting
    std::string list;             // page delta * 4 + weight, ... as written in the script
    std::string places;           // place delta, ..., "," for each posting
  };

  // Adds a term in the empty slot at `at`; answers its id.
  std::uint32_t NewTerm(std::size_t at, std::uint64_t key, std::string_view term);
  // Places every term in a table of `room` slots.
  void PlaceSlots(std::size_t room);

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::string term_bytes_;                       // every term, one after the other
  std::vector<std::uint32_t> term_start_ = {0};  // by id: where it starts; then the end
  std::vector<TermPostings> postings_;           // by id
};

inline std::uint32_t TermTable::Find(std::uint64_t key, std::string_view term) {
  const auto size = static_cast<std::uint16_t>(term.size());
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = term_hash::SlotOf(key, mask);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.id == 0) return NewTerm(at, key, term);
    if (slot.key == key && slot.size == size &&
        (size <= 8 ||
         term_hash::SameLongTerm(term_bytes_.data() + term_start_[slot.id - 1], term.data(), size)))
      return slot.id - 1;
  }
}

}  // namespace tarvolin
