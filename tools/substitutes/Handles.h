#pragma once
// The substitute opponents' handles: word lists and name rules read from the data files beside
// the generator, and the seeded generation of the table.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dktools {

// A small seeded generator whose sequence is the same with every compiler and standard library
// (the standard distributions are not), so the table and the pictures never depend on the build.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // 0 .. n - 1; n > 0.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(below(static_cast<int>(v.size())))];
    }

private:
    uint64_t state_;
};

// FNV-1a, to give every handle its own picture seed.
uint64_t hashText(std::string_view text);

// Sections of a word-list file: "[name]" headers, then words separated by blanks; '#' comments.
bool readWordLists(const std::string& path, std::map<std::string, std::vector<std::string>>& sections,
                   std::string& error);

// The blocklist or reserved-name rules: a plain entry may not appear anywhere in a handle (read
// without underscores, and again with digits read as look-alike letters); an "=entry" may not be a
// whole run of letters or of digits.
class NameRules {
public:
    bool load(const std::string& path, std::string& error);
    void add(const NameRules& other);
    // The entry the handle breaks, or empty when it breaks none.
    std::string breach(std::string_view handle) const;

private:
    std::vector<std::string> anywhere_;
    std::vector<std::string> whole_;
};

// True for text that looks like one of the game's own player keys: 32 hex digits, "p" + digits,
// "player" + digits (any case).
bool looksLikePlayerKey(std::string_view handle);

// True when the handle has the table's shape: 4 to 14 characters of a-z and 0-9, underscores
// only inside.
bool hasHandleShape(std::string_view handle);

// Generates `count` handles from the lists ("adjectives", "nouns", "syllables", "endings") with the
// seed. False with a reason when a list is missing or unusable (a word that breaks the rules on
// its own, a word twice) or when the lists cannot give that many handles.
bool generateHandles(const std::map<std::string, std::vector<std::string>>& lists, const NameRules& rules,
                     uint64_t seed, int count, std::vector<std::string>& out, std::string& error);

}  // namespace dktools
