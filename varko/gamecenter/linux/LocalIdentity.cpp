/*
 * Provides the local player's identity from the operating system. An id is 16 bytes from getrandom
 * written as hex, and isLocalPlayerID checks that form. The user name is the effective user's
 * entry in the password database. cleanAlias keeps only the well-formed, non-control UTF-8 of an
 * alias, up to a byte limit, walking the text one sequence at a time with decodeUtf8.
 */
#include "varko/gamecenter/linux/LocalIdentity.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace varko::gamecenter {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text` and its code point; 0 when the
// first byte does not start one (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// or cut short).
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t minimum;
    // 0xC0 and 0xC1 are left out as leads because they can only start overlong forms. 0xF4 is the
    // last lead that can stay at or below U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // minimum rejects overlong forms that passed the lead check: E0 80 80 decodes to 0, below
    // 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

bool isControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace

bool isLocalPlayerID(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

int drawLocalPlayerID(std::string& id) {
    id.clear();
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may fill fewer bytes than asked or fail with EINTR, so the loop retries until
        // all 16 bytes are set; any other error returns errno.
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        filled += static_cast<std::size_t>(got);
    }
    static const char kDigits[] = "0123456789abcdef";
    // Each byte gives two digits, high nibble first, so 16 bytes make the 32 digits
    // isLocalPlayerID accepts.
    for (unsigned char b : bytes) {
        id += kDigits[b >> 4];
        id += kDigits[b & 0x0F];
    }
    return 0;
}

std::string operatingSystemUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no hint, and then 1024 bytes are used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int status;
    // The record may need more room than the system's hint.
    while ((status = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        // Doubling stops at 1 MiB. A last ERANGE then leaves status nonzero, and the name comes
        // back empty.
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0 || found == nullptr || found->pw_name == nullptr) return std::string();
    return found->pw_name;
}

std::string cleanAlias(std::string_view text, std::size_t maxBytes) {
    std::string out;
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(text, codePoint);
        // An invalid byte is dropped on its own, so the rest of the text is still read.
        if (length == 0) {
            text.remove_prefix(1);
            continue;
        }
        if (!isControl(codePoint)) {
            // Stops before the first kept sequence that would pass maxBytes, so a character is
            // never cut: with 2 bytes left, a 3-byte character ends the alias.
            if (out.size() + length > maxBytes) break;
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace varko::gamecenter
