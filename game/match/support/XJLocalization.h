#pragma once
// The texts of the device language: one language file "lang/<name>" of the resource folder, a JSON
// object from text key to text. Main thread only.
#include <rapidjson/document.h>

#include <string>

namespace dk {
enum class LanguageType;
}

class XJLocalization {
public:
    // The one the game's screens read, built on first use and never destroyed.
    static XJLocalization* getInstance();

    // The file of the language: Simplified Chinese "ch.json", German "ge.json", Portuguese
    // "po.json", Turkish "tu.json", and "fr", "it", "es", "ru", "ja", "ca", "id" under their own
    // code; every other language, Traditional Chinese among them, "en.json".
    static std::string fileForLanguage(dk::LanguageType language);

    // An empty table: every lookup answers its key.
    XJLocalization() = default;
    XJLocalization(const XJLocalization&) = delete;
    XJLocalization& operator=(const XJLocalization&) = delete;

    // Loads the file of the running application's language (English without an application).
    void load();
    // Reads "lang/" + name; a missing or empty file falls back to "en.json", and when that one is
    // missing or empty too the table stays as it was. The Turkish file's texts take Turkish
    // capitals.
    void loadFile(const std::string& name);
    // Makes the parsed text the table. Text that is not strict JSON in UTF-8 is refused and the
    // previous table stays (false). Any JSON root is taken; only an object has texts.
    bool loadText(const std::string& text);

    // The text of the key, or the key itself when the table has no string under it; upper-cased
    // (full Unicode mapping) when asked.
    std::string get(const std::string& key, bool upperCase) const;

private:
    rapidjson::Document table_;
    // Turkish writes the capital of i with its dot (İ); the common mapping gives the dotless I,
    // which is another letter there.
    bool dottedCapitalI_ = false;
};
