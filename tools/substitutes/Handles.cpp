/*
 * Generates player-style handles for the substitute opponents from word lists, and checks any
 * handle against name rules. Data files are read one token at a time by forEachToken:
 * readWordLists fills named sections, and NameRules::load sorts entries into substring rules and
 * whole-run rules. generateHandles checks the lists through takeLists, then draws candidates from
 * an Rng built from the seed. It keeps only candidates that pass the shape, player-key, name-rule,
 * duplicate and variety checks. hashText is a separate byte hash of text.
 */
#include "tools/substitutes/Handles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace dktools {

// Each call advances state_ by a fixed odd constant and scrambles that value with two
// xor-shift-multiply rounds, so the output stream depends only on the starting state.
uint64_t Rng::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t hashText(std::string_view text) {
    // FNV-1a, 64-bit: each byte is xored in, then the hash is multiplied by the fixed constant;
    // empty text returns the starting value unchanged.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

bool isLowerWord(std::string_view w) {
    // Only a–z with no digits, which is what word-list words must be.
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool isEntry(std::string_view w) {
    // Unlike word-list words, rule entries may contain digits, so they can match digit runs in
    // handles.
    return !w.empty() &&
        std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The tokens of a data file, comments cut, with the line each came from.
template <class F>
bool forEachToken(const std::string& path, std::string& error, F&& f) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from the first '#' to the end of the line is dropped, so a '#' inside a token
        // also cuts that token.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            if (!f(w)) {
                // The callback leaves a bare message in error and returns false; here it gets a
                // "path:line: " prefix, and reading stops at that token.
                error = path + ":" + std::to_string(number) + ": " + error;
                return false;
            }
        }
    }
    return true;
}

// The ways a handle is read: without underscores, and with digits read as letters.
std::vector<std::string> readings(std::string_view handle) {
    std::string plain;
    for (char c : handle)
        if (c != '_') plain += c;
    std::vector<std::string> out{plain};
    // The two lettered readings differ only in reading '1' as 'i' or 'l'; a reading equal to the
    // plain one is skipped, so "b0at_1" gives "b0at1", "boati" and "boatl", while "boat" gives
    // only "boat".
    for (char one : {'i', 'l'}) {
        std::string r = plain;
        for (char& c : r) {
            switch (c) {
                case '0':
                    c = 'o';
                    break;
                case '1':
                    c = one;
                    break;
                case '3':
                    c = 'e';
                    break;
                case '4':
                    c = 'a';
                    break;
                case '5':
                    c = 's';
                    break;
                case '7':
                    c = 't';
                    break;
                case '8':
                    c = 'b';
                    break;
                case '9':
                    c = 'g';
                    break;
                default:
                    break;
            }
        }
        if (r != plain) out.push_back(r);
    }
    return out;
}

// Maximal runs of letters and of digits; underscores separate runs too.
void addRuns(std::string_view text, std::set<std::string>& runs) {
    std::string cur;
    auto kind = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? 1 : (c == '_' ? 0 : 2); };
    for (size_t i = 0; i <= text.size(); ++i) {
        const int k = i < text.size() ? kind(text[i]) : 0;
        // A run ends at an underscore, at the end of the text, or where digits meet non-digits, so
        // "hoop_42x" gives "hoop", "42" and "x".
        if (!cur.empty() && (k == 0 || k != kind(cur.back()))) {
            runs.insert(cur);
            cur.clear();
        }
        if (k != 0) cur += text[i];
    }
}

}  // namespace

bool readWordLists(const std::string& path, std::map<std::string, std::vector<std::string>>& sections,
                   std::string& error) {
    std::string current;
    return forEachToken(path, error, [&](const std::string& w) {
        // A header needs at least one character between the brackets; "[]" falls through and is
        // rejected as a word.
        if (w.size() > 2 && w.front() == '[' && w.back() == ']') {
            current = w.substr(1, w.size() - 2);
            // Creates the section even if no words follow, so takeLists can report it as empty; a
            // repeated header appends to the existing section.
            sections[current];
            return true;
        }
        if (current.empty()) {
            error = "word \"" + w + "\" before the first [section]";
            return false;
        }
        if (!isLowerWord(w)) {
            error = "\"" + w + "\" is not a lower-case ASCII word";
            return false;
        }
        sections[current].push_back(w);
        return true;
    });
}

bool NameRules::load(const std::string& path, std::string& error) {
    return forEachToken(path, error, [&](const std::string& w) {
        // Tokens are never empty, so front() is safe; a lone "=" leaves an empty entry, which
        // isEntry rejects.
        const bool whole = w.front() == '=';
        const std::string entry = whole ? w.substr(1) : w;
        if (!isEntry(entry)) {
            error = "\"" + w + "\" is not a lower-case ASCII entry";
            return false;
        }
        (whole ? whole_ : anywhere_).push_back(entry);
        return true;
    });
}

void NameRules::add(const NameRules& other) {
    anywhere_.insert(anywhere_.end(), other.anywhere_.begin(), other.anywhere_.end());
    whole_.insert(whole_.end(), other.whole_.begin(), other.whole_.end());
}

std::string NameRules::breach(std::string_view handle) const {
    // Returns the first rule hit, with "=" prefixed for whole-run rules, or an empty string when
    // the handle passes; anywhere-rules are checked first, as substrings of every reading.
    const std::vector<std::string> texts = readings(handle);
    for (const std::string& e : anywhere_)
        for (const std::string& t : texts)
            if (t.find(e) != std::string::npos) return e;
    std::set<std::string> runs;
    addRuns(handle, runs);
    for (const std::string& t : texts) {
        // Digits read as letters join the letters around them: "a55" is one run.
        std::string spaced;
        // Works because every reading has exactly the handle's length minus its underscores. For
        // "b0at" the raw runs are "b", "0" and "at", and the reading "boat" adds the run "boat".
        for (size_t i = 0, j = 0; i < handle.size(); ++i) {
            if (handle[i] == '_') {
                spaced += '_';
            } else {
                spaced += t[j++];
            }
        }
        addRuns(spaced, runs);
    }
    for (const std::string& e : whole_)
        if (runs.count(e)) return "=" + e;
    return {};
}

bool looksLikePlayerKey(std::string_view handle) {
    // Case-insensitive test for three shapes: 32 hex digits, "p" followed by digits, or "player"
    // followed by digits.
    auto allOf = [](std::string_view s, auto pred) {
        return !s.empty() &&
            std::all_of(s.begin(), s.end(), [&](char c) { return pred(static_cast<unsigned char>(c)); });
    };
    auto digits = [&](std::string_view s) { return allOf(s, ::isdigit); };
    std::string lower(handle);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 32 && allOf(lower, ::isxdigit)) return true;
    if (lower.size() > 1 && lower[0] == 'p' && digits(std::string_view(lower).substr(1))) return true;
    // rfind with position 0 is a prefix test; "player" alone fails, because digits needs a
    // non-empty string.
    return lower.rfind("player", 0) == 0 && digits(std::string_view(lower).substr(6));
}

bool hasHandleShape(std::string_view h) {
    // 4 to 14 characters of a–z, 0–9 and '_', with no underscore at either end; inner double
    // underscores still pass.
    if (h.size() < 4 || h.size() > 14 || h.front() == '_' || h.back() == '_') return false;
    return std::all_of(h.begin(), h.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

namespace {

struct Lists {
    std::vector<std::string> adjectives, nouns, syllables, endings;
};

bool takeLists(const std::map<std::string, std::vector<std::string>>& in, const NameRules& rules, Lists& out,
               std::string& error) {
    const std::pair<const char*, std::vector<std::string>*> wanted[] = {{"adjectives", &out.adjectives},
                                                                        {"nouns", &out.nouns},
                                                                        {"syllables", &out.syllables},
                                                                        {"endings", &out.endings}};
    // Each section is copied into the Lists field it points at; all four sections must exist and
    // be non-empty.
    for (const auto& [name, list] : wanted) {
        auto it = in.find(name);
        if (it == in.end() || it->second.empty()) {
            error = std::string("the word lists have no [") + name + "]";
            return false;
        }
        *list = it->second;
        std::set<std::string> seen;
        for (const std::string& w : *list) {
            // A word repeated within one section is an error; the same word in two different
            // sections is allowed.
            if (!seen.insert(w).second) {
                error = "\"" + w + "\" twice in [" + name + "]";
                return false;
            }
            // Syllables and endings are only parts of words; whole words must stand on their own.
            if (list == &out.adjectives || list == &out.nouns) {
                if (std::string b = rules.breach(w); !b.empty()) {
                    error = "\"" + w + "\" in [" + name + "] breaks the name rules (" + b + ")";
                    return false;
                }
            }
        }
    }
    return true;
}

std::string number(Rng& rng) {
    const double r = rng.unit();
    // Cut points at 0.2 and 0.8 choose one-, two- or three-digit numbers, each offset so it has no
    // leading zero, provided below(n) stays under n.
    if (r < 0.2) return std::to_string(1 + rng.below(9));
    if (r < 0.8) return std::to_string(10 + rng.below(90));
    return std::to_string(100 + rng.below(900));
}

std::string madeUp(Rng& rng, const Lists& l) {
    std::string w = rng.pick(l.syllables) + rng.pick(l.syllables);
    if (rng.chance(0.2)) w += rng.pick(l.syllables);
    if (rng.chance(0.4)) {
        const std::string& end = rng.pick(l.endings);
        // "kra" + "ex" reads "krex", not "kraex".
        auto vowel = [](char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; };
        // At most one vowel is dropped, so the joint keeps only the ending's vowel.
        if (vowel(w.back()) && vowel(end.front())) w.pop_back();
        w += end;
    }
    return w;
}

}  // namespace

bool generateHandles(const std::map<std::string, std::vector<std::string>>& lists, const NameRules& rules,
                     uint64_t seed, int count, std::vector<std::string>& out, std::string& error) {
    Lists l;
    if (!takeLists(lists, rules, l, error)) return false;
    Rng rng(seed);
    out.clear();
    std::set<std::string> keys;  // handles without underscores: "hoop_owl" and "hoopowl" are one
    std::map<std::string, int> uses;  // how often each dictionary word has been used
    constexpr int kMaxUses = 3;  // keeps the table varied
    const int maxTries = count * 200;  // ample for lists that can give `count` handles at all
    // Every continue still uses up a try, so rejected candidates count against maxTries; a count
    // of zero or less returns true with out empty.
    for (int tries = 0; static_cast<int>(out.size()) < count; ++tries) {
        if (tries == maxTries) {
            error = "the word lists gave only " + std::to_string(out.size()) + " handles";
            return false;
        }
        std::vector<std::string> words;  // dictionary words used, for the variety limit
        std::string h;
        const double kind = rng.unit();
        // One glue choice per candidate; in word + number it is used only 40% of the time, so the
        // underscore there is rarer.
        const char* glue = rng.chance(0.25) ? "_" : "";
        if (kind < 0.34) {  // adjective + noun: "sleepyotter"
            words = {rng.pick(l.adjectives), rng.pick(l.nouns)};
            h = words[0] + glue + words[1];
        } else if (kind < 0.48) {  // noun + noun: "hoop_walrus"
            words = {rng.pick(l.nouns), rng.pick(l.nouns)};
            if (words[0] == words[1]) continue;
            h = words[0] + glue + words[1];
        } else if (kind < 0.72) {  // word + number: "pretzel42"
            words = {rng.chance(0.6) ? rng.pick(l.nouns) : rng.pick(l.adjectives)};
            // The dictionary word comes from nouns 60% of the time and from adjectives otherwise.
            h = words[0] + (rng.chance(0.6) ? "" : glue) + number(rng);
        } else if (kind < 0.88) {  // made-up word: "zubokel"
            h = madeUp(rng, l);
            if (h.size() > 9) continue;  // longer ones read as noise
        } else {  // short made-up word + one or two digits: "kelvix7"
            h = madeUp(rng, l);
            if (h.size() > 7) continue;
            // At most 7 letters plus 1 to 99 keeps these near the 14-character limit from
            // hasHandleShape.
            h += std::to_string(1 + rng.below(99));
        }
        // Any candidate failing shape, player-key look or the name rules is dropped before the
        // duplicate and variety checks.
        if (!hasHandleShape(h) || looksLikePlayerKey(h) || !rules.breach(h).empty()) continue;
        std::string key = h;
        std::erase(key, '_');
        if (keys.count(key)) continue;
        // The made-up kinds leave words empty, so the variety limit only ever rejects adjective
        // and noun handles.
        if (std::any_of(words.begin(), words.end(), [&](const std::string& w) { return uses[w] >= kMaxUses; }))
            continue;
        // Use counts and keys change only once a handle is accepted, so rejected candidates never
        // use up a word's allowance.
        for (const std::string& w : words) ++uses[w];
        keys.insert(key);
        out.push_back(h);
    }
    return true;
}

}  // namespace dktools
