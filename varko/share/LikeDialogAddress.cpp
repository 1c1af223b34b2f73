/*
 * Builds the authorisation address by trimming trailing slashes from the base and percent-escaping
 * both query values byte by byte, keeping only ASCII letters, digits and "_:;'".
 */
#include "varko/share/LikeDialogAddress.h"

namespace varko {

namespace {

bool keptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c == '_' || c == ':' || c == ';' || c == '\'';
}

}  // namespace

std::string LikeDialogAddress::escape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, when every byte is escaped.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out.push_back(ch);
            continue;
        }
        out.push_back('%');
        // High nibble then low nibble: a space 0x20 becomes "%20", "/" becomes "%2F", and a UTF-8
        // lead byte 0xC3 becomes "%C3".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}

std::string LikeDialogAddress::build(const std::string& base, const std::string& applicationId,
                                     const std::string& redirect) {
    std::string root = base;
    while (!root.empty() && root.back() == '/') root.pop_back();
    // The id is escaped as well: it is pasted into the query, where an "&" or "#" would cut it.
    return root + "/dialog/oauth?client_id=" + escape(applicationId) + "&redirect_uri=" + escape(redirect);
}

}  // namespace varko
