/*
 * Formats integers and upper-cases text through ICU's C API, converting between UTF-8 and ICU's
 * UTF-16. formatNumber shares one formatter, created on first call, and falls back to
 * std::to_string whenever ICU fails. toUpper converts the text to UTF-16, upper-cases it in the
 * root locale and converts it back, returning the input unchanged on any failure. Each ICU
 * conversion is called twice: first with zero capacity to learn the size, then into a buffer of
 * exactly that size.
 */
#include "varko/utils/Text.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <vector>

namespace varko {

namespace {

struct FormatDeleter {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};

// The decimal formatter of ICU's default locale, which follows the process locale (LC_ALL,
// LC_MESSAGES, LANG). Null when ICU cannot make one.
UNumberFormat* numberFormat() {
    // Built once by the lambda; a null result is kept as well, so a failed ICU setup is not
    // retried.
    static const std::unique_ptr<UNumberFormat, FormatDeleter> format([] {
        UErrorCode status = U_ZERO_ERROR;
        UNumberFormat* made = unum_open(UNUM_DECIMAL, nullptr, 0, nullptr, nullptr, &status);
        if (U_FAILURE(status)) {
            if (made != nullptr) unum_close(made);
            return static_cast<UNumberFormat*>(nullptr);
        }
        return made;
    }());
    return format.get();
}

// UTF-16 to UTF-8; false when ICU refuses.
bool toUtf8(const UChar* text, int32_t length, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    // The sizing call with zero capacity is expected to report buffer overflow; only other
    // failures abort.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    out.assign(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // Capacity is exactly `needed`, so ICU writes no terminator and only warns; std::string
    // supplies its own.
    u_strToUTF8(out.data(), needed, nullptr, text, length, &status);
    return U_SUCCESS(status);
}

}  // namespace

std::string formatNumber(std::int64_t value) {
    if (UNumberFormat* format = numberFormat()) {
        UChar buffer[64];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatInt64(format, value, buffer, 64, nullptr, &status);
        std::string text;
        // An unterminated or empty result is refused, so -1234567 then falls back to the plain
        // "-1234567".
        if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && length > 0 &&
            toUtf8(buffer, length, text)) {
            return text;
        }
    }
    return std::to_string(value);
}

std::string toUpper(const std::string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return text;
    const auto length = static_cast<int32_t>(text.size());

    // Strict conversion: ill-formed UTF-8 is an error here, not replaced.
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), length, &status);
    // The text is non-empty, so valid input always makes the sizing call overflow; any other
    // status, such as ill-formed UTF-8, returns the text.
    if (status != U_BUFFER_OVERFLOW_ERROR) return text;
    std::vector<UChar> source(static_cast<std::size_t>(units));
    status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), units, nullptr, text.data(), length, &status);
    if (U_FAILURE(status)) return text;

    // The root locale: the same mapping whatever the player's language.
    status = U_ZERO_ERROR;
    // Sized separately because upper-casing can lengthen the text: "ß" is one unit but "SS" is
    // two.
    const int32_t upperLength = u_strToUpper(nullptr, 0, source.data(), units, "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
    std::vector<UChar> upper(static_cast<std::size_t>(upperLength));
    status = U_ZERO_ERROR;
    u_strToUpper(upper.data(), upperLength, source.data(), units, "", &status);
    if (U_FAILURE(status)) return text;

    std::string out;
    return toUtf8(upper.data(), upperLength, out) ? out : text;
}

}  // namespace varko
