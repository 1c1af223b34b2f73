#pragma once
// Minimal XML property-list writer for the resource generators: dictionaries, arrays,
// strings, integers, reals and booleans, written in document order.
#include <string>

namespace dktools {

class PlistWriter {
public:
    PlistWriter();
    void beginDict();
    void endDict();
    void key(const std::string& k);
    void string(const std::string& v);
    void integer(long long v);
    void real(double v);
    void boolean(bool v);
    // Finishes the document and returns it.
    std::string finish();
    // Writes the finished document to path via a temporary file; false on any I/O error.
    bool save(const std::string& path);

private:
    void indent();
    std::string out_;
    int depth_ = 0;
};

std::string xmlEscape(const std::string& s);
// Shortest decimal text that reads back as the same double ("12", "0.5", "-1.25").
std::string formatNumber(double v);
// Writes bytes to path through a temporary file renamed into place.
bool writeFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace dktools
