/*
 * Holds a player's public record: it reads the record from a peer's JSON, cleans the alias for
 * display, writes the record back, and keeps the avatar node by reference count. fromJson reads
 * into locals and assigns members only after every key and the ball have read, so a failed
 * document changes nothing.
 */
#include "game/match/model/XJPlayerModel.h"

#include "engine/core/base/UnicodeFormat.h"
#include "engine/scene/Node.h"
#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

XJPlayerModel::XJPlayerModel() = default;

XJPlayerModel::~XJPlayerModel() = default;

void XJPlayerModel::setAvatar(dk::Node* avatar) { avatar_.reset(avatar); }

std::string XJPlayerModel::cleanAlias(const std::string& text) {
    // Walk whole UTF-8 sequences; malformed bytes and control characters are dropped.
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Each pass decodes one sequence from its lead byte. For example, "é" is C3 A9: C3 matches
    // 110xxxxx, so len is 2 and cp is 0x03; then (0x03<<6)|0x29 gives 0xE9, which is kept.
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A stray continuation byte, or a lead byte of no known length, is skipped on its own,
            // and decoding resumes at the next byte.
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text, or broken by a byte that is not a
        // continuation, drops only its lead byte; the bytes after it are examined afresh.
        bool valid = i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            ++i;
            continue;
        }
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        const bool control =
            cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029 || dk::isUnicodeFormat(cp);
        const bool bad = overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
        if (!control && !bad) {
            // The loop stops at the first character that would pass the limit rather than skipping
            // it, so the alias stays a prefix and never ends mid-character.
            if (out.size() + len > kMaxAliasBytes) break;
            out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

bool XJPlayerModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    std::string pid;
    std::string pal;
    int lvl = 0;
    int in = 0;
    int total = 0;
    int swi = 0;
    // A fresh ball is filled so that a failing "bModel" leaves the current one. Without "bModel"
    // the player gets a default ball, which replaces the old one.
    auto newBall = std::make_shared<XJBodyModel>();
    // "coi" and "l" both carry the level; "l" is read last and decides.
    const bool ok = R::readString(obj, "pid", pid, W::Required) && R::readString(obj, "pal", pal, W::Required) &&
        R::readInt(obj, "coi", lvl, W::Always) && R::readInt(obj, "l", lvl, W::Always) &&
        R::readInt(obj, "inS", in, W::Always) && R::readInt(obj, "totS", total, W::Always) &&
        R::readInt(obj, "swi", swi, W::Always) && (!obj.HasMember("bModel") || newBall->fromJson(obj["bModel"]));
    if (!ok) return false;
    playerId = std::move(pid);
    alias = cleanAlias(pal);
    level = lvl;
    inShots = in;
    totalShots = total;
    swishes = swi;
    ball = std::move(newBall);
    return true;
}

bool XJPlayerModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    if (!ball) return false;
    obj.AddMember("pid", rapidjson::Value(playerId.c_str(), alloc), alloc);
    obj.AddMember("pal", rapidjson::Value(alias.c_str(), alloc), alloc);
    obj.AddMember("coi", level, alloc);
    obj.AddMember("l", level, alloc);
    obj.AddMember("inS", inShots, alloc);
    obj.AddMember("totS", totalShots, alloc);
    obj.AddMember("swi", swishes, alloc);
    rapidjson::Value b(rapidjson::kObjectType);
    ball->toJson(b, alloc);
    obj.AddMember("bModel", b, alloc);
    return true;
}
