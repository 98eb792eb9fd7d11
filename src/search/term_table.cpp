/*
 * Keeps each term's bytes, its encoded postings and places, and an open-addressing lookup over
 * them. Find probes the slots and calls NewTerm for a term not met before; NewTerm appends the
 * term's bytes and an empty TermPostings, and doubles the slots once they pass three quarters
 * full. AddPosting encodes a posting and its places through AppendPosting and AppendNumber.
 * RenumberPages decodes every list, maps and sorts its pages, and writes it again the same way.
 * ReleaseLookup frees the slots, and PrepareLookup rebuilds them from the stored terms before Find
 * is used again.
 */
#include "search/term_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace tarvolin {

void TermTable::PrepareLookup() {
  // At least half the slots stay empty: 3000 terms ask for 6000, rounded up to 8192. A power of
  // two lets a mask do the modulo.
  if (slots_.empty()) PlaceSlots(std::bit_ceil(std::max<std::size_t>(1024, postings_.size() * 2)));
}

// Swapping with an empty vector gives the memory back, which clear would not.
void TermTable::ReleaseLookup() { std::vector<Slot>().swap(slots_); }

void TermTable::PlaceSlots(std::size_t room) {
  std::vector<Slot>(room).swap(slots_);
  const std::size_t mask = room - 1;
  for (std::uint32_t id = 0; id < postings_.size(); ++id) {
    const std::string_view known = Term(id);
    const std::uint64_t key = term_hash::TermKey(known);
    std::size_t at = term_hash::SlotOf(key, mask);
    while (slots_[at].id != 0) at = (at + 1) & mask;
    // The id is stored plus one because id 0 marks an empty slot.
    slots_[at] = {key, id + 1, static_cast<std::uint16_t>(known.size())};
  }
}

std::uint32_t TermTable::NewTerm(std::size_t at, std::uint64_t key, std::string_view term) {
  const auto id = static_cast<std::uint32_t>(postings_.size());
  slots_[at] = {key, id + 1, static_cast<std::uint16_t>(term.size())};
  term_bytes_.append(term);
  term_start_.push_back(static_cast<std::uint32_t>(term_bytes_.size()));
  postings_.emplace_back();
  // With 1024 slots, the 769th term gives 3076 > 3072, so the table grows to 2048. Growing right
  // after each insert keeps an empty slot for Find's probe to stop at.
  if (postings_.size() * 4 > slots_.size() * 3) {
    // Three quarters full: twice the room. (Fuller tables probe longer; an
    // emptier one does not stay in the processor's caches.)
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& moved : old) {
      if (moved.id == 0) continue;
      std::size_t to = term_hash::SlotOf(moved.key, mask);
      while (slots_[to].id != 0) to = (to + 1) & mask;
      slots_[to] = moved;
    }
  }
  return id;
}

namespace {

// A number in groups of 5 bits, low ones first, one character each.
void AppendNumber(std::string& out, std::uint32_t n) {
  // For n = 100: 100 & 31 = 4 gives kMoreDigits[4] = 'E', then n = 3 gives kLastDigits[3] = '3',
  // so "E3".
  for (; n >= 32; n >>= 5) out += TermTable::kMoreDigits[n & 31];
  out += TermTable::kLastDigits[n];
}

}  // namespace

void TermTable::RenumberPages(const std::vector<std::uint32_t>& number) {
  // A digit's value, and whether more digits of its posting follow.
  std::array<std::int8_t, 256> value{};
  value.fill(-1);
  std::array<bool, 256> more{};
  for (std::size_t k = 0; k < 32; ++k) {
    value[static_cast<unsigned char>(kLastDigits[k])] = static_cast<std::int8_t>(k);
    value[static_cast<unsigned char>(kMoreDigits[k])] = static_cast<std::int8_t>(k);
    more[static_cast<unsigned char>(kMoreDigits[k])] = true;
  }
  // New page, weight, and where the posting's places lie in the term's.
  struct Moved {
    std::uint32_t page;
    std::uint32_t weight;
    std::uint32_t places_start;
    std::uint32_t places_size;
    bool operator<(const Moved& other) const { return page < other.page; }
  };
  std::vector<Moved> postings;
  std::string places;
  for (TermPostings& term : postings_) {
    postings.clear();
    std::uint32_t page = 0;
    std::uint64_t posting = 0;
    unsigned shift = 0;
    std::size_t places_at = 0;
    for (const char c : term.list) {
      const auto digit = static_cast<unsigned char>(c);
      posting |= static_cast<std::uint64_t>(value[digit]) << shift;
      shift += 5;
      if (more[digit]) continue;
      // The page delta is the posting without its two weight bits: "E3" decodes to 100, which is
      // 25 pages past the one before, with weight 0.
      page += static_cast<std::uint32_t>(posting / 4);
      // Each posting's places end with a ','.
      const std::size_t places_end = std::min(term.places.find(',', places_at), term.places.size());
      postings.push_back({number.at(page), static_cast<std::uint32_t>(posting % 4),
                          static_cast<std::uint32_t>(places_at),
                          static_cast<std::uint32_t>(places_end - places_at)});
      places_at = places_end + 1;
      posting = 0;
      shift = 0;
    }
    // Sorting by the new page keeps every delta non-negative, which AppendPosting's unsigned
    // subtraction needs. last_page is reset to 0 below so the first delta counts from page 0.
    std::sort(postings.begin(), postings.end());
    term.list.clear();
    term.last_page = 0;
    places.clear();
    for (const Moved& moved : postings) {
      AppendPosting(term, moved.page, moved.weight);
      places.append(term.places, moved.places_start, moved.places_size);
      places += ',';
    }
    term.places.swap(places);
  }
}

void TermTable::AppendPosting(TermPostings& term, std::uint32_t page, std::uint32_t weight) {
  AppendNumber(term.list, (page - term.last_page) * 4 + weight);
  term.last_page = page;
}

void TermTable::AddPosting(std::uint32_t id, std::uint32_t page, std::uint32_t count, bool in_title,
                           std::span<const std::uint32_t> places) {
  TermPostings& term = postings_[id];
  AppendPosting(term, page, in_title ? 3 : count <= 1 ? 0 : count < 4 ? 1 : 2);
  std::uint32_t before = 0;
  for (const std::uint32_t place : places) {
    // Places {5, 9, 20} are written as 5, 4, 11, that is "54b". A last digit ends each number, so
    // no separator is needed between them.
    AppendNumber(term.places, place - before);
    before = place;
  }
  // The ',' is written even when there are no places, so each posting has exactly one.
  // RenumberPages relies on this to match places to postings.
  term.places += ',';
}

}  // namespace tarvolin
