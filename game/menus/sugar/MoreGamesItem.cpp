/*
 * Builds the entries of the page of other games and the tile each entry shows. getItems turns the
 * built-in table into menu items, and linkFor attaches to each one a page address under the base
 * read from user defaults. init draws one tile: a translucent square with the game's icon centred
 * on it.
 */
#include "game/menus/sugar/MoreGamesItem.h"

#include <cctype>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/UserDefault.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/menus/model/XJMenuItem.h"

namespace {

// One row of the built-in table. The strings are static, so every item built from it copies them.
struct Game {
    const char* title;
    const char* description;
    const char* icon;
    const char* slug;
};

// Sibling titles of the same studio; names and texts are shown as they stand.
constexpr Game kGames[] = {
    {"Orbit Otters", "Steer a raft of otters between drifting moons and catch every starfish on the way.",
     "orbit_otters.png", "orbit-otters"},
    {"Lantern Ferry", "Carry lanterns across a misty river at night. Keep the flames alive against the wind.",
     "lantern_ferry.png", "lantern-ferry"},
    {"Cactus Curling", "Slide prickly stones over desert ice and knock your rival out of the ring.",
     "cactus_curling.png", "cactus-curling"},
    {"Tidepool Tactics", "Command crabs and snails in turn-based battles between the rocks of the shore.",
     "tidepool_tactics.png", "tidepool-tactics"},
    {"Snowglobe Sprint", "Run, jump and shake the globe to turn the snow into your path.", "snowglobe_sprint.png",
     "snowglobe-sprint"},
    {"Marble Monsoon",
     "Guide a marble through rain-soaked mazes before the water rises. One tilt too many and it sinks.",
     "marble_monsoon.png", "marble-monsoon"},
    {"Kite Courier", "Deliver letters by kite over rooftops, chimneys and very curious pigeons.", "kite_courier.png",
     "kite-courier"},
    {"Hexa Harvest", "Grow a farm of hexagon fields and match crops in rows before winter comes.", "hexa_harvest.png",
     "hexa-harvest"},
};

bool startsWithHttps(const std::string& text) {
    static constexpr char kScheme[] = "https://";
    if (text.size() <= sizeof kScheme - 1) return false;
    for (std::size_t i = 0; i + 1 < sizeof kScheme; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
    }
    return true;
}

}  // namespace

MoreGamesItem::~MoreGamesItem() = default;

std::string MoreGamesItem::linkFor(const std::string& base, const std::string& slug) {
    // The scheme check also means the base is longer than eight characters, so the later call to
    // back() never meets an empty string.
    if (!startsWithHttps(base)) return {};
    // An address is handed to the desktop's opener: nothing outside plain visible ASCII.
    for (unsigned char c : base) {
        if (c <= 0x20 || c >= 0x7F) return {};
    }
    std::string link = base;
    // A base with or without a trailing slash gives the same link; the slug always follows exactly
    // one added slash.
    if (link.back() != '/') link += '/';
    return link + slug;
}

std::vector<std::shared_ptr<XJMenuItem>> MoreGamesItem::getItems() {
    const std::string base = dk::UserDefault::getInstance()->getStringForKey(kBaseURLKey, std::string());
    // Whether a link can be built depends only on the base, so one probe with a dummy slug is
    // enough to log a bad setting once. An empty setting is not logged, but it still leaves every
    // link empty.
    if (!base.empty() && linkFor(base, "x").empty()) {
        dk::log("more games: \"%s\" is not an https address; the games open nothing", kBaseURLKey);
    }
    std::vector<std::shared_ptr<XJMenuItem>> items;
    items.reserve(std::size(kGames));
    for (const Game& game : kGames) {
        auto item = std::make_shared<XJMenuItem>(game.title, game.icon, nullptr);
        item->description = game.description;
        item->link = linkFor(base, game.slug);
        items.push_back(item);
    }
    return items;
}

bool MoreGamesItem::init(const dk::Size& size, const std::string& iconName) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    if (dk::LayerColor* tile = dk::LayerColor::create(dk::Color4B(0, 0, 0, 100), size.width, size.height)) {
        addChild(tile);
    }
    dk::Sprite* icon = dk::Sprite::create(std::string(kIconFolder) + iconName);
    if (!icon) return true;
    // Scaling by the content scale factor makes the icon's on-screen size follow that factor.
    icon->setScale(dk::Director::getInstance()->getContentScaleFactor());
    icon->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(icon);
    icon_ = icon;
    // The sprite keeps its texture; the cache lets it go with the page.
    dk::Director::getInstance()->getTextureCache()->removeTexture(icon->getTexture());
    return true;
}
