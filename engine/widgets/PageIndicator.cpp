/*
 * Builds and keeps up the row of dots. Every dot and the marker come from makeIndexSprite, so the
 * texture settings apply to both, and all of them are protected children of the indicator. Changes
 * to the page count go through the WithoutArranging helpers. After them, rearrange lays the dots
 * out around the origin and updateMarkerVisibility hides the marker while there are no dots.
 * indicate only copies a dot's position onto the marker, so it gives the right place only after
 * the dots have been arranged. A texture change rebuilds the marker first and then every dot.
 */
#include "engine/widgets/PageIndicator.h"

#include <cstdint>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFromBase64.h"

namespace dk::ui {
namespace {

// A white disc 22 pixels across in the middle of a 32 x 32 grey-and-alpha PNG, each pixel's alpha
// its covered share (16 x 16 samples); the clear border keeps neighbouring dots apart.
const char* const kDiscImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAAmklEQVR42u2Vuw3AIAxEaakzQuZjC1ZiE28QVqBDurgEZIIjky7nBhnpC"
    "X9xcDZzP2AKOBCQkFHZMp8Ce9QAj4iCUYW9XgM4QZiJ+HYBOHHhSdeIGB9PWIn6QHpAhEZxBjiE1EkqbUVaQIBWQQYkNSDJgKwGZBlQ1Y"
    "D6EcAcgjmJ5jKaG8ncyhuGyTzOGxbKhpW2Yan+P9NLuwHA1Hb8Irps5QAAAABJRU5ErkJggg==";

// The dots are faint (0.3 of full opacity); the marker over the current one is not.
constexpr std::uint8_t kIndexNodeOpacity = 76;
constexpr int kMarkerZ = 1;

}  // namespace

// Two-phase construction: a failed init deletes the half-made object, and a successful one hands
// it to the autorelease pool.
PageIndicator* PageIndicator::create() {
    auto* indicator = new (std::nothrow) PageIndicator();
    if (!indicator) return nullptr;
    if (!indicator->init()) {
        delete indicator;
        return nullptr;
    }
    indicator->autorelease();
    return indicator;
}

PageIndicator::PageIndicator() = default;

PageIndicator::~PageIndicator() = default;

bool PageIndicator::init() {
    // The marker is made before any dot. If not even the built-in disc becomes a sprite, init
    // fails at the next check.
    if (!ProtectedNode::init()) return false;
    replaceMarker();
    if (!_currentIndexNode) return false;
    // There are no dots yet, so the marker starts hidden.
    updateMarkerVisibility();
    return true;
}

Sprite* PageIndicator::makeIndexSprite() const {
    // LOCAL loads an image file and PLIST a sprite frame. When neither gives a sprite, the code
    // falls through to the disc.
    if (!_useDefaultTexture) {
        Sprite* sprite = nullptr;
        switch (_indexNodesTexType) {
            case Widget::TextureResType::LOCAL:
                sprite = Sprite::create(_indexNodesTextureFile);
                break;
            case Widget::TextureResType::PLIST:
                sprite = Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
                break;
        }
        if (sprite) return sprite;
        // A missing picture still shows the pages.
        dk::log("PageIndicator: no picture \"%s\", using the built-in dot", _indexNodesTextureFile.c_str());
    }
    // The disc is decoded anew for each dot and for the marker; every caller checks for null.
    return spriteFromBase64(kDiscImage);
}

// The old marker's position and visibility carry over, so a texture change neither moves nor
// reveals it. The first marker starts at the origin, hidden.
void PageIndicator::replaceMarker() {
    Sprite* marker = makeIndexSprite();
    // When no sprite can be made, the current marker stays as it is.
    if (!marker) return;
    Vec2 position;
    bool visible = false;
    if (_currentIndexNode) {
        position = _currentIndexNode->getPosition();
        visible = _currentIndexNode->isVisible();
        removeProtectedChild(_currentIndexNode, true);
    }
    _currentIndexNode = marker;
    _currentIndexNode->setPosition(position);
    _currentIndexNode->setVisible(visible);
    _currentIndexNode->setScale(_indexNodesScale);
    // kMarkerZ draws the marker above the dots, which are added without an order.
    addProtectedChild(_currentIndexNode, kMarkerZ);
}

void PageIndicator::updateMarkerVisibility() {
    if (_currentIndexNode) _currentIndexNode->setVisible(!_indexNodes.empty());
}

// ---------------------------------------------------------------------------------------------
// Dots

void PageIndicator::setDirection(ScrollView::Direction direction) {
    _direction = direction;
    rearrange();
}

void PageIndicator::reset(std::ptrdiff_t numberOfPages) {
    while (std::ptrdiff_t(_indexNodes.size()) < numberOfPages) {
        const std::size_t before = _indexNodes.size();
        increaseNumberOfPagesWithoutArranging();
        // A dot that cannot be made would otherwise be asked for forever.
        if (_indexNodes.size() == before) break;
    }
    // Dots leave from the front. The marker is not moved, so a caller wanting it on a dot calls
    // indicate afterwards.
    while (std::ptrdiff_t(_indexNodes.size()) > numberOfPages && !_indexNodes.empty()) {
        decreaseNumberOfPagesWithoutArranging();
    }
    rearrange();
    updateMarkerVisibility();
}

void PageIndicator::increaseNumberOfPages() {
    increaseNumberOfPagesWithoutArranging();
    rearrange();
    updateMarkerVisibility();
}

void PageIndicator::decreaseNumberOfPages() {
    if (_indexNodes.empty()) return;
    decreaseNumberOfPagesWithoutArranging();
    rearrange();
    updateMarkerVisibility();
}

void PageIndicator::increaseNumberOfPagesWithoutArranging() {
    Sprite* dot = makeIndexSprite();
    if (!dot) return;
    dot->setColor(_indexNodesColor);
    dot->setScale(_indexNodesScale);
    dot->setOpacity(kIndexNodeOpacity);
    addProtectedChild(dot);
    _indexNodes.pushBack(dot);
}

void PageIndicator::decreaseNumberOfPagesWithoutArranging() {
    // Precondition: at least one dot. Both callers check for emptiness first.
    Sprite* first = _indexNodes.front();
    removeProtectedChild(first, true);
    _indexNodes.erase(std::size_t(0));
}

// Every dot is placed using the first dot's unscaled content size. For example, three 32-point
// dots with spacing 6 give a total of 96 + 12 = 108. The first centre is then 16 - 54 = -38, and
// the next ones are 0 and 38, symmetric about the origin. A vertical row negates these, so the
// first dot is on top at y = 38.
void PageIndicator::rearrange() {
    if (_indexNodes.empty()) return;
    const bool horizontal = _direction == ScrollView::Direction::HORIZONTAL;
    const Size& dotSize = _indexNodes.front()->getContentSize();
    const float length = horizontal ? dotSize.width : dotSize.height;
    const float count = float(_indexNodes.size());
    const float total = length * count + _spacing * (count - 1.0f);
    float centre = length / 2.0f - total / 2.0f;
    for (Sprite* dot : _indexNodes) {
        dot->setPosition(horizontal ? Vec2(centre, dotSize.height / 2.0f) : Vec2(dotSize.width / 2.0f, -centre));
        centre += length + _spacing;
    }
}

// Out-of-range indices, including -1 for no page, leave the marker where it was.
void PageIndicator::indicate(std::ptrdiff_t index) {
    if (index < 0 || std::size_t(index) >= _indexNodes.size()) return;
    // Relies on the marker being non-null, which a successful init ensures.
    _currentIndexNode->setPosition(_indexNodes.at(std::size_t(index))->getPosition());
}

// ---------------------------------------------------------------------------------------------
// Looks

void PageIndicator::setSpacingBetweenIndexNodes(float spacing) {
    // Exact equality skips the rearrangement when nothing changed.
    if (_spacing == spacing) return;
    _spacing = spacing;
    rearrange();
}

void PageIndicator::setIndexNodesScale(float scale) {
    if (_indexNodesScale == scale) return;
    _indexNodesScale = scale;
    // The marker is scaled with the dots so it keeps covering one.
    _currentIndexNode->setScale(scale);
    for (Sprite* dot : _indexNodes) dot->setScale(scale);
    rearrange();
}

// Only the dots are tinted; the marker keeps its own colour.
void PageIndicator::setIndexNodesColor(const Color3B& color) {
    _indexNodesColor = color;
    for (Sprite* dot : _indexNodes) dot->setColor(color);
}

// An empty name selects the disc. The type is stored either way.
void PageIndicator::setIndexNodesTexture(const std::string& textureName, Widget::TextureResType type) {
    _useDefaultTexture = textureName.empty();
    _indexNodesTextureFile = textureName;
    _indexNodesTexType = type;
    replaceMarker();
    // The same number of dots again, all in the new picture.
    const std::ptrdiff_t count = std::ptrdiff_t(_indexNodes.size());
    while (!_indexNodes.empty()) decreaseNumberOfPagesWithoutArranging();
    // reset arranges the new dots. The marker keeps its earlier position until the next indicate.
    reset(count);
}

}  // namespace dk::ui
