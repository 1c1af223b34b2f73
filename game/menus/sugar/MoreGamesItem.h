#pragma once
// One entry of the page of other games: a translucent tile with the game's icon. The list of games
// is part of the application; their pages' addresses start from the setting "more_games_url".
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class XJMenuItem;

class MoreGamesItem : public dk::Node {
public:
    // Where the icons live, below the resources.
    static constexpr char kIconFolder[] = "common/moregames/";
    // The setting holding the https address the games' pages are found under; empty: no links.
    static constexpr char kBaseURLKey[] = "more_games_url";

    MoreGamesItem() = default;
    ~MoreGamesItem() override;

    // The eight games in display order, built afresh on every call.
    static std::vector<std::shared_ptr<XJMenuItem>> getItems();
    // The address of a game's page under the configured base; empty without a usable base.
    static std::string linkFor(const std::string& base, const std::string& slug);

    // The tile, then the icon at the content scale; the icon's texture leaves the cache at once,
    // so it goes with the page. A missing icon leaves the tile empty.
    bool init(const dk::Size& size, const std::string& iconName);

    // Null when the icon could not be loaded.
    dk::Node* getIcon() const { return icon_; }

private:
    dk::Node* icon_ = nullptr;  // child, or null
};
