// Tables keyed by names compared without regard to ASCII case, for the
// lookups the analyser makes for nearly every word it reads: an open table
// of a power-of-two size probed in order, over a hash that upper-cases and
// mixes eight bytes at a time.  A caller that looks one name up in several
// tables hashes it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_names.h"

namespace qv {

// A hash that is the same for names equal without regard to ASCII case
// (bytes of 80h and above are taken as they are).
inline std::uint64_t name_hash(std::string_view s) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    const char* p = s.data();
    std::size_t n = s.size();
    while (n > 0) {
        std::uint64_t x = 0;
        std::size_t k = 8;
        if (n >= 8) {
            std::memcpy(&x, p, 8);
        } else {
            k = n;
            for (std::size_t i = 0; i < n; ++i) x |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
        // The letters a to z of the eight bytes in upper case: a high bit
        // marks each byte from 'a' to 'z', and 20h comes off those bytes.
        const std::uint64_t low7 = x & ~highs;
        const std::uint64_t from_a = low7 + (0x80 - 'a') * ones;
        const std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
        x -= (from_a & ~past_z & ~x & highs) >> 2;
        h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        p += k;
        n -= k;
    }
    return h ^ (h >> 32);
}

// Equal without regard to ASCII case; most names found are spelt alike,
// byte for byte, which is looked at first.
inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && pc::ascii_upper(a[i]) != pc::ascii_upper(b[i])) return false;
    return true;
}

template <class V>
class NameTable {
public:
    // The value of the name, or nullptr; `hash` is name_hash(name).
    V* find(std::string_view name, std::uint64_t hash) {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t s = slots_[i];
            if (s == 0) return nullptr;
            Entry& e = entries_[s - 1];
            if (e.hash == hash && same_name(e.key, name)) return &e.value;
        }
    }
    V* find(std::string_view name) { return find(name, name_hash(name)); }

    // Adds a name that is not in the table, spelt as given.
    V& add(std::string_view name, std::uint64_t hash, V value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        entries_.push_back({std::string(name), hash, std::move(value), 0});
        place(entries_.size() - 1);
        return entries_.back().value;
    }

    // Empties the table; the cost grows with the entries it held, not with
    // the size it grew to.
    void clear() {
        for (const Entry& e : entries_) slots_[e.slot] = 0;
        entries_.clear();
    }
    // Empties the table and lets its memory go.
    void release() {
        entries_ = {};
        slots_ = {};
    }
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return slots_.size(); }

private:
    struct Entry {
        std::string key;
        std::uint64_t hash;
        V value;
        std::size_t slot;
    };

    void place(std::size_t index) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = entries_[index].hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(index + 1);
        entries_[index].slot = i;
    }
    void grow() {
        slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }

    std::vector<std::uint32_t> slots_;  // entry index + 1; 0 free
    std::vector<Entry> entries_;
};

}  // namespace qv
