#pragma once
// Text for the player: grouped numbers in the process locale and full Unicode upper-casing.
#include <cstdint>
#include <string>

namespace varko {

// The value in the decimal style of the process locale (1234567 reads "1,234,567" in English). The
// formatter is made on first use and kept, so the locale is the one in force then. Main thread only.
std::string formatNumber(std::int64_t value);

// Full Unicode upper-casing of UTF-8 text, independent of language ("straße" becomes "STRASSE");
// text that is not valid UTF-8 comes back unchanged. Any thread.
std::string toUpper(const std::string& text);

}  // namespace varko
