/*
 * Loads one JSON language file into a rapidjson document held by a process-wide instance, and
 * looks texts up in it by key. load chooses the file from the application language through
 * fileForLanguage. loadFile reads the file and falls back to English. loadText swaps the parsed
 * document in only after a successful parse. get reads the table and upper-cases on request, first
 * turning i into the Turkish capital when the Turkish file is loaded.
 */
#include "game/match/support/XJLocalization.h"

#include "engine/core/base/JsonParse.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/Application.h"
#include "varko/utils/Text.h"

namespace {

const char* const kFallbackFile = "en.json";
const char* const kTurkishFile = "tu.json";

// Every i becomes İ (U+0130), whose capital is itself. The byte of i never occurs inside another
// character's UTF-8 sequence.
std::string withDottedCapitalI(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == 'i')
            out += "\xC4\xB0";
        else
            out += c;
    }
    return out;
}

}  // namespace

XJLocalization* XJLocalization::getInstance() {
    // The instance is allocated once and never deleted, so pointers to it stay valid until the
    // process ends.
    static XJLocalization* instance = new XJLocalization();
    return instance;
}

std::string XJLocalization::fileForLanguage(dk::LanguageType language) {
    using dk::LanguageType;
    switch (language) {
        case LanguageType::CHINESE:
            return "ch.json";
        case LanguageType::FRENCH:
            return "fr.json";
        case LanguageType::ITALIAN:
            return "it.json";
        case LanguageType::GERMAN:
            return "ge.json";
        case LanguageType::SPANISH:
            return "es.json";
        case LanguageType::RUSSIAN:
            return "ru.json";
        case LanguageType::JAPANESE:
            return "ja.json";
        case LanguageType::PORTUGUESE:
            return "po.json";
        case LanguageType::TURKISH:
            return "tu.json";
        case LanguageType::CATALAN:
            return "ca.json";
        case LanguageType::INDONESIAN:
            return "id.json";
        default:
            return kFallbackFile;
    }
}

void XJLocalization::load() {
    dk::Application* application = dk::Application::getInstance();
    loadFile(fileForLanguage(application != nullptr ? application->getCurrentLanguage() : dk::LanguageType::ENGLISH));
}

void XJLocalization::loadFile(const std::string& name) {
    const std::string text = dk::FileUtils::getInstance()->getStringFromFile("lang/" + name);
    if (text.empty()) {
        // The fallback is tried only once: a missing English file ends the recursion, because its
        // name equals kFallbackFile.
        if (name != kFallbackFile) loadFile(kFallbackFile);
        return;
    }
    // The Turkish flag changes only when the parse succeeds, so a broken file leaves both the
    // table and the flag as they were.
    if (loadText(text)) dottedCapitalI_ = name == kTurkishFile;
}

bool XJLocalization::loadText(const std::string& text) {
    rapidjson::Document parsed;
    if (!dk::parseJson<rapidjson::kParseValidateEncodingFlag>(parsed, text.data(), text.size())) return false;
    table_.Swap(parsed);
    return true;
}

std::string XJLocalization::get(const std::string& key, bool upperCase) const {
    std::string text = key;
    if (table_.IsObject()) {
        const auto member = table_.FindMember(rapidjson::StringRef(key.data(), key.size()));
        if (member != table_.MemberEnd() && member->value.IsString()) {
            text.assign(member->value.GetString(), member->value.GetStringLength());
        }
    }
    if (!upperCase) return text;
    // The replacement runs before toUpper, so the general mapping never sees a plain i: "liste"
    // becomes "LİSTE".
    return varko::toUpper(dottedCapitalI_ ? withDottedCapitalI(text) : text);
}
