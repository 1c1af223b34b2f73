#pragma once
// The HTTP client's own cookies, kept in the Netscape cookie-file format. The jar only learns
// cookies from responses; it never reads its file back.
#include <string>
#include <vector>

namespace dk::network {

struct HttpCookie {
    std::string domain;
    bool tailMatch = false;
    std::string path;
    bool secure = false;
    std::string name;
    std::string value;
    std::string expires;  // seconds since 1970, decimal
};

class HttpCookieJar {
public:
    explicit HttpCookieJar(std::string fileName) : _fileName(std::move(fileName)) {}

    const std::string& getFileName() const { return _fileName; }
    const std::vector<HttpCookie>& getCookies() const { return _cookies; }

    // Replaces the record of the same domain, else appends.
    void store(const HttpCookie& cookie);
    // The first record whose domain occurs anywhere in the URL (an empty domain matches every URL);
    // null for none.
    const HttpCookie* findForUrl(const std::string& url) const;

    // The file's text: the comment header, an empty line, then one tab-separated line per record.
    std::string toText() const;
    // Replaces the file whole (readable by its owner only: cookies are credentials); false on any
    // failed step, leaving the old file as it was.
    bool writeFile() const;

    // One line of the format (a leading "#HttpOnly_" is dropped from the domain) as a record; false
    // for a comment, an empty line or a line without its seven fields.
    static bool parseLine(const std::string& line, HttpCookie& cookie);

private:
    std::string _fileName;
    std::vector<HttpCookie> _cookies;
};

}  // namespace dk::network
