#pragma once
// A player's public record and its "player" JSON form.
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "game/match/model/XJBodyModel.h"

namespace dk {
class Node;
}
class XJMultiplayerMatch;

// Who plays a player: the user of this device, a computer opponent, or a peer online.
enum class XJPlayerKind : int { local = 0, computer = 1, remote = 2 };

class XJPlayerModel {
public:
    // Longest alias taken from a peer, in bytes of UTF-8.
    static constexpr std::size_t kMaxAliasBytes = 32;

    // Out of line, where a node is a complete type, for the avatar's release.
    XJPlayerModel();
    ~XJPlayerModel();
    XJPlayerModel(const XJPlayerModel&) = delete;
    XJPlayerModel& operator=(const XJPlayerModel&) = delete;

    std::shared_ptr<XJMultiplayerMatch> match;
    std::shared_ptr<XJBodyModel> ball;
    std::string playerId;
    std::string alias;
    XJPlayerKind kind = XJPlayerKind::local;
    int level = 0;
    int inShots = 0;
    int totalShots = 0;
    int score = 0;
    int swishes = 0;
    int difficulty = 1;

    // Retains the new picture before releasing the old one; null clears it.
    void setAvatar(dk::Node* avatar);
    dk::Node* getAvatar() const { return avatar_.get(); }

    // False for a malformed document; the record is then unchanged. The alias is cleaned for
    // display: control and format characters removed, cut to kMaxAliasBytes on a code-point
    // boundary.
    bool fromJson(const rapidjson::Value& obj);
    // Needs a ball; without one nothing is written and false is answered.
    bool toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;

    static std::string cleanAlias(const std::string& text);

private:
    dk::RefPtr<dk::Node> avatar_;
};
