/*
 * Builds an XML property list as text in one string. The constructor writes the header, each
 * writer call appends one indented line, and beginDict/endDict raise and lower a two-space indent
 * depth. Nothing checks that dicts are paired or that a key precedes each value. finish appends
 * the closing plist tag, and save writes that text through a temporary file renamed into place.
 */
#include "tools/art/PlistWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace dktools {

// Only these four characters are replaced; apostrophes and all other bytes, UTF-8 included, pass
// through unchanged.
std::string xmlEscape(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

std::string formatNumber(double v) {
    // Whole numbers below 1e15 in magnitude print with no decimal point, e.g. 3.0 gives "3"; NaN,
    // infinities and larger values go through the loop below.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    // Tries 6 to 17 significant digits and stops at the first that parses back exactly, e.g. 0.1
    // stops at 6 as "0.1"; NaN never compares equal, so it ends at 17.
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose runs even after a short fwrite, so the handle is always released, and a failed flush
    // on close also counts as failure.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

PlistWriter::PlistWriter() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"; }

void PlistWriter::indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }

void PlistWriter::beginDict() {
    indent();
    out_ += "<dict>\n";
    ++depth_;
}

void PlistWriter::endDict() {
    --depth_;
    indent();
    out_ += "</dict>\n";
}

void PlistWriter::key(const std::string& k) {
    indent();
    out_ += "<key>" + xmlEscape(k) + "</key>\n";
}

void PlistWriter::string(const std::string& v) {
    indent();
    out_ += "<string>" + xmlEscape(v) + "</string>\n";
}

void PlistWriter::integer(long long v) {
    indent();
    out_ += "<integer>" + std::to_string(v) + "</integer>\n";
}

void PlistWriter::real(double v) {
    indent();
    out_ += "<real>" + formatNumber(v) + "</real>\n";
}

void PlistWriter::boolean(bool v) {
    indent();
    out_ += v ? "<true/>\n" : "<false/>\n";
}

std::string PlistWriter::finish() { return out_ + "</plist>\n"; }

bool PlistWriter::save(const std::string& path) {
    std::string doc = finish();
    return writeFileAtomically(path, doc.data(), doc.size());
}

}  // namespace dktools
