/*
 * A paged, swipeable menu node. build stacks an optional header, optional tabs, a page rectangle
 * holding one group node per group, and optional side arrows. The pages form a ring around the
 * current page, with wrapping previous and next neighbours. offset_, running from -1 to 1,
 * measures how far the current page has moved, and layoutPages slides or cross-fades the pages
 * from it. Touches pass through touchState_: a short press taps the page, a longer drag swipes,
 * and the release animates offset_ to 0 or ±1 before the target becomes current. Submenus are
 * child menus chained through submenu_ and parentMenu_.
 */
#include "game/menus/XJMenu.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUICallbackAction.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/nodes/XJMenuGroupNode.h"

namespace {

constexpr char kArrowFrame[] = "arrow_menu.png";
// Side inset on a phone whose screen has a notch.
constexpr float kNotchInset = 25.0f;

// Maps a 0..1 fraction to 0..255 with truncation: 0.5 gives int(127.5) = 127.
std::uint8_t opacityOf(float fraction) { return std::uint8_t(int(fraction * 255.0f)); }

}  // namespace

XJMenu* XJMenu::create(const dk::Size& size, float unit, const Options& options) {
    auto menu = dk::RefPtr<XJMenu>::adopt(new (std::nothrow) XJMenu(size, unit, options));
    if (!menu || !menu->build()) return nullptr;
    XJMenu* made = menu.release();
    made->autorelease();
    return made;
}

XJMenu::XJMenu(const dk::Size& size, float unit, Options options)
    : unit_(unit), size_(size), options_(std::move(options)) {}

XJMenu::~XJMenu() = default;

bool XJMenu::build() {
    if (!dk::Node::init()) return false;
    setContentSize(size_);
    setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    setPosition(0.0f, 0.0f);
    // Cascading opacity lets a fade of the menu or of its content reach every child.
    setOpacityCascading(true);

    content_ = dk::Node::create();
    if (!content_) return false;
    content_->setContentSize(size_);
    content_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    content_->setPosition(0.0f, 0.0f);
    content_->setOpacityCascading(true);
    addChild(content_);

    // Touches are swallowed, and a cancel is handled like a release so the state machine always
    // returns to idle.
    auto* listener = dk::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event*) { return touchBegan(touch); };
    listener->onTouchMoved = [this](dk::Touch* touch, dk::Event*) { touchMoved(touch); };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event*) { touchEnded(touch); };
    listener->onTouchCancelled = [this](dk::Touch* touch, dk::Event*) { touchEnded(touch); };
    getEventDispatcher()->addListenerForNode(listener, this);

    float headerHeight = 0.0f;
    // A custom header gets no back wiring here; only the built header's back button closes the
    // submenu.
    if (options_.customHeader) {
        header_ = options_.customHeader;
        header_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        header_->setPosition(0.0f, size_.height);
        content_->addChild(header_);
    } else {
        XJMenuHeader::Options headerOptions = options_.header;
        // A back button without its own handler closes this menu's submenu, or, when there is
        // none, asks the parent to close this one.
        if (headerOptions.showBack && !headerOptions.onBack) {
            headerOptions.onBack = [this](XJMenuHeader*) { closeSubmenu(true); };
        }
        if (XJMenuHeader* header = XJMenuHeader::create(dk::Size(size_.width, 2.0f * unit_), headerOptions, unit_)) {
            header->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
            header->setPosition(0.0f, size_.height);
            header->onPagesNext = [this] {
                // A copy: a page's action may change the menu.
                const std::vector<XJMenuGroupNode*> pages = getPages();
                for (XJMenuGroupNode* page : pages) {
                    if (auto onNext = page->getGroup()->onNext) onNext(page);
                }
            };
            content_->addChild(header);
            header_ = header;
        }
    }
    if (header_) headerHeight = header_->getContentSize().height;

    const bool notched = XJUtilities::isNotchedPhone();
    // On a notched phone the arrows move inward and the side margin doubles.
    const float sideInset = notched ? kNotchInset : 0.0f;
    const float arrowFactor = notched ? 2.0f : 1.0f;

    float tabsHeight = 0.0f;
    if (options_.showTabs) {
        XJMenuTabs::Options tabOptions = options_.tabs;
        if (tabOptions.titles.empty()) {
            // Tab titles default to the group titles, with an empty title for a null group.
            for (const auto& group : options_.groups) tabOptions.titles.push_back(group ? group->title : std::string());
        }
        tabs_ = XJMenuTabs::create(dk::Size(size_.width, 2.8f * unit_), tabOptions, unit_ + sideInset);
        if (tabs_) {
            tabsHeight = tabs_->getContentSize().height;
            tabs_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            tabs_->setPosition(0.0f, size_.height - headerHeight - tabsHeight);
            tabs_->onSelect = [this](int index) { tabSelected(index); };
            content_->addChild(tabs_);
        }
    }

    // Example: unit 20, arrows on, no notch, size 480x320, a 40-high header and no tabs give a
    // margin of 40, a 400x240 page and a page origin of (40,20).
    const float sideMargin = (options_.showArrows ? 2.0f * arrowFactor : 1.0f) * unit_;
    pageSize_ =
        dk::Size(size_.width - 2.0f * sideMargin, size_.height - headerHeight - unit_ - (tabs_ ? tabsHeight : unit_));
    pageRect_ = dk::Rect(sideMargin, unit_, pageSize_.width, pageSize_.height);

    for (const auto& group : options_.groups) {
        XJMenuGroupNode* page = XJMenuGroupNode::create(pageSize_, group, unit_);
        if (!page) continue;
        page->setOpacityCascading(true);
        page->setColorCascading(true);
        page->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
        // Only the first page starts visible.
        page->setVisible(pages_.empty());
        content_->addChild(page);
        pages_.push_back(page);
    }
    if (!pages_.empty()) {
        setCurrentPage(pages_.front());
        layoutPages();
    }

    if (options_.showArrows) buildArrows(sideInset);
    GUIUtilities::setCascadeOpacityRecursive(content_);
    return true;
}

void XJMenu::buildArrows(float sideInset) {
    // Either both arrows exist or neither does.
    rightArrow_ = dk::Sprite::createWithSpriteFrameName(kArrowFrame);
    leftArrow_ = dk::Sprite::createWithSpriteFrameName(kArrowFrame);
    if (!rightArrow_ || !leftArrow_) {
        rightArrow_ = leftArrow_ = nullptr;
        return;
    }
    leftArrow_->setFlippedX(true);
    const float arrowWidth = rightArrow_->getContentSize().width;
    const float y = size_.height * 0.5f - 2.0f * unit_;
    // The arrows mirror each other about the centre, each inset by twice the notch inset;
    // hitMargin widens their tap area.
    rightArrow_->setPosition(size_.width - arrowWidth * 0.5f - unit_ * 0.5f - 2.0f * sideInset, y);
    leftArrow_->setPosition(unit_ * 0.5f + arrowWidth * 0.5f + 2.0f * sideInset, y);
    content_->addChild(rightArrow_);
    content_->addChild(leftArrow_);
    const dk::Size hitMargin(arrowWidth, size_.height * 0.5f);
    GUIUtilities::addClickCallback(
        rightArrow_, [this] { nextPressed(); }, hitMargin);
    GUIUtilities::addClickCallback(
        leftArrow_, [this] { previousPressed(); }, hitMargin);
}

// Returns -1 for a page that is not in the list.
int XJMenu::indexOf(const XJMenuGroupNode* page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : int(found - pages_.begin());
}

// The neighbours wrap around: with 3 pages and index 2, next is index 0 and previous is index 1;
// with one page, both are that page.
void XJMenu::setCurrentPage(XJMenuGroupNode* page) {
    currentPage_ = page;
    offset_ = 0.0f;
    if (pages_.empty()) {
        previousPage_ = nextPage_ = nullptr;
        return;
    }
    const int i = indexOf(page);
    const int count = int(pages_.size());
    nextPage_ = i + 1 < count ? pages_[std::size_t(i + 1)] : pages_.front();
    previousPage_ = i > 0 ? pages_[std::size_t(i - 1)] : pages_.back();
}

void XJMenu::highlight(const XJMenuGroupNode* page, float amount) {
    if (tabs_) tabs_->highlight(indexOf(page), amount);
}

void XJMenu::layoutPages() {
    if (options_.fadePages) {
        layoutFadingPages();
    } else {
        layoutSlidingPages();
    }
}

// W is the whole menu width, not the page width. Example: W 480 and offset 0.25 put the current
// page at x+120 with opacity 191 and the previous page at x-360 with opacity 63.
void XJMenu::layoutSlidingPages() {
    if (!currentPage_) return;
    const float W = getContentSize().width;
    const float x = pageRect_.origin.x, y = pageRect_.origin.y;
    currentPage_->setPosition(x + W * offset_, y);
    if (offset_ > 0.0f) {
        if (previousPage_) {
            previousPage_->setPosition(x - W + W * offset_, y);
            previousPage_->setOpacity(opacityOf(offset_));
            highlight(previousPage_, offset_);
        }
        for (XJMenuGroupNode* page : pages_) page->setVisible(page == currentPage_ || page == previousPage_);
    } else if (offset_ < 0.0f) {
        if (nextPage_) {
            nextPage_->setPosition(x + W + W * offset_, y);
            nextPage_->setOpacity(opacityOf(-offset_));
            highlight(nextPage_, -offset_);
        }
        for (XJMenuGroupNode* page : pages_) page->setVisible(page == currentPage_ || page == nextPage_);
    } else {
        for (XJMenuGroupNode* page : pages_) page->setVisible(page == currentPage_);
    }
    const float rest = 1.0f - std::fabs(offset_);
    currentPage_->setOpacity(opacityOf(rest));
    highlight(currentPage_, rest);
}

// The pages stay at the origin and cross-fade; at |offset| 1 the current page is hidden
// completely.
void XJMenu::layoutFadingPages() {
    if (!currentPage_) return;
    const dk::Vec2 origin = pageRect_.origin;
    currentPage_->setPosition(origin);
    if (offset_ == 0.0f) {
        for (XJMenuGroupNode* page : pages_) page->setVisible(page == currentPage_);
    } else {
        XJMenuGroupNode* neighbour = offset_ > 0.0f ? previousPage_ : nextPage_;
        const float amount = std::fabs(offset_);
        if (neighbour) {
            neighbour->setPosition(origin);
            neighbour->setOpacity(opacityOf(amount));
            highlight(neighbour, amount);
        }
        for (XJMenuGroupNode* page : pages_) page->setVisible(page == currentPage_ || page == neighbour);
    }
    const float rest = 1.0f - std::fabs(offset_);
    currentPage_->setOpacity(opacityOf(rest));
    highlight(currentPage_, rest);
    if (std::fabs(offset_) >= 1.0f) currentPage_->setVisible(false);
}

// The animating state blocks touches and arrows until progress reaches 1; done runs after the last
// layout.
void XJMenu::animateDelta(float from, float to, std::function<void()> done) {
    touchState_ = animating;
    auto step = [this, done = std::move(done)](float value, float progress) {
        offset_ = value;
        layoutPages();
        if (progress < 1.0f) return;
        touchState_ = idle;
        if (done) done();
    };
    runAction(dk::EaseOut::create(GUICallbackAction::create(std::move(step), kAnimationTime, from, to), kEaseRate));
}

// The target is set as both neighbours, so whichever way the offset moves, the target is the page
// shown. Going to a lower index moves offset toward +1: from 2 to 0 the target enters from the
// left.
void XJMenu::tabSelected(int index) {
    const int current = indexOf(currentPage_);
    if (index == current || index < 0 || index >= int(pages_.size())) return;
    XJMenuGroupNode* target = pages_[std::size_t(index)];
    previousPage_ = nextPage_ = target;
    offset_ = 0.0f;
    animateDelta(0.0f, current > index ? 1.0f : -1.0f, [this, target] { setCurrentPage(target); });
}

// With tabs, the index wraps past the last page: with n 3 and i 2, j is 0. Without tabs, the arrow
// only moves a scrolling row.
void XJMenu::nextPressed() {
    // A second press while the pages move would start a second animation against the first.
    if (touchState_ == animating) return;
    if (tabs_) {
        const int i = tabs_->selectedIndex;
        const int n = int(pages_.size());
        const int j = i + 1 > n - 1 ? 0 : i + 1;
        if (j >= 0 && j < int(tabs_->getLabels().size()) && j != i) tabs_->selectedIndex = j;
        tabSelected(j);
        return;
    }
    if (currentPage_ && currentPage_->isScrolling()) currentPage_->selectNext();
}

void XJMenu::previousPressed() {
    if (touchState_ == animating) return;
    if (tabs_) {
        const int i = tabs_->selectedIndex;
        const int n = int(pages_.size());
        // Going back from index 0 wraps to n-1.
        const int j = (i > 0 ? i : n) - 1;
        if (j >= 0 && j < int(tabs_->getLabels().size()) && j != i) tabs_->selectedIndex = j;
        tabSelected(j);
        return;
    }
    if (currentPage_ && currentPage_->isScrolling()) currentPage_->selectPrevious();
}

dk::Vec2 XJMenu::locationOf(const dk::Touch* touch) const { return convertTouchToNodeSpace(touch); }

// Touches are refused while not idle or while a submenu is shown; the tabs take priority over the
// page rectangle.
bool XJMenu::touchBegan(dk::Touch* touch) {
    if (touchState_ != idle) return false;
    if (submenu_ && submenu_->isVisible()) return false;
    const dk::Vec2 p = locationOf(touch);
    if (tabs_ && tabs_->getBoundingBox().containsPoint(p)) {
        touchState_ = onTabs;
        tabs_->touchBegan(tabs_->convertTouchToNodeSpace(touch));
        return true;
    }
    if (pageRect_.containsPoint(p)) {
        touchState_ = pressed;
        touchStart_ = p;
        lastDelta_ = 0.0f;
        stopAllActions();
        return true;
    }
    return false;
}

void XJMenu::touchMoved(dk::Touch* touch) {
    if (touchState_ == onTabs || touchState_ == animating) return;
    if (touchState_ == pressed) {
        dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
        // The distance is turned into screen pixels with the mean view scale, then into inches: 30
        // points at scale 2 and 320 dpi give 0.1875 inch. Without a dpi value the pixel distance
        // is compared directly.
        const float scale = view ? (view->getScaleX() + view->getScaleY()) * 0.5f : 1.0f;
        const int dpi = dk::Device::getDPI();
        const float distance = locationOf(touch).distance(touchStart_) * scale;
        const float inches = dpi > 0 ? distance / float(dpi) : distance;
        if (inches <= kSwipeInches) return;
        // Once the state is swiping, later moves skip this threshold check; with fewer than two
        // pages nothing ever swipes.
        if (pages_.size() < 2) return;
    }
    // With fading pages a drag never moves them; the state stays pressed, and the release taps
    // only if the finger ended near its start.
    if (options_.fadePages) return;
    // A scrolling row takes the drag for itself.
    if (touchState_ == pressed && currentPage_ && currentPage_->isScrolling()) return;
    touchState_ = swiping;
    const dk::Vec2 now = convertWorldToNode(touch->getLocation());
    const dk::Vec2 before = convertWorldToNode(touch->getPreviousLocation());
    // lastDelta_ keeps the direction of the last step; a 48-point move on a 480-wide menu adds 0.1
    // to the offset.
    lastDelta_ = now.x - before.x;
    const float W = getContentSize().width;
    if (W > 0.0f) offset_ += lastDelta_ / W;
    layoutPages();
}

void XJMenu::touchEnded(dk::Touch* touch) {
    switch (touchState_) {
        case onTabs:
            touchState_ = idle;
            if (tabs_) tabs_->touchEnded(tabs_->convertTouchToNodeSpace(touch));
            break;
        case pressed:
            touchState_ = idle;
            if (currentPage_ && locationOf(touch).distance(touchStart_) < kTapDistance) currentPage_->handleTap(touch);
            break;
        case swiping: {
            XJMenuGroupNode* target = currentPage_;
            float direction = 0.0f;
            // A page change needs the offset past kSettleOffset and the last motion in the same
            // direction; otherwise the pages spring back to the current one.
            if (offset_ > kSettleOffset && lastDelta_ > 0.0f) {
                target = previousPage_;
                direction = 1.0f;
            } else if (offset_ < -kSettleOffset && lastDelta_ < 0.0f) {
                target = nextPage_;
                direction = -1.0f;
            }
            // When the animation ends, the target becomes current and the tabs follow if the index
            // has a label.
            animateDelta(offset_, direction, [this, target] {
                setCurrentPage(target);
                const int i = indexOf(target);
                if (tabs_ && i >= 0 && i < int(tabs_->getLabels().size()) && i != tabs_->selectedIndex) {
                    tabs_->selectedIndex = i;
                }
            });
            break;
        }
        default:
            break;
    }
}

XJMenu* XJMenu::showSubmenu(const Options& options, bool animated) {
    // A request made while a submenu is open goes to the deepest submenu, always animated.
    if (submenu_) return submenu_->showSubmenu(options, true);
    XJMenu* sub = XJMenu::create(size_, unit_, options);
    if (!sub) return nullptr;
    submenu_ = sub;
    sub->parentMenu_ = this;
    addChild(sub);
    if (animated) {
        sub->content_->setOpacity(0);
        sub->content_->runAction(dk::EaseOut::create(dk::FadeIn::create(kAnimationTime), kEaseRate));
        // Earlier fades on the content are stopped first, so they cannot undo this one.
        content_->stopAllActions();
        dk::Node* content = content_;
        content_->runAction(dk::Sequence::create(dk::EaseOut::create(dk::FadeOut::create(kAnimationTime), kFadeOutRate),
                                                 dk::CallFunc::create([content] { content->setVisible(false); }),
                                                 nullptr));
    } else {
        content_->setVisible(false);
    }
    return sub;
}

// With no submenu, the call asks the parent to close this menu. submenu_ is cleared at once, so
// new touches and submenus act on this menu while the old one fades out and removes itself.
void XJMenu::closeSubmenu(bool animated) {
    if (!submenu_) {
        if (parentMenu_) parentMenu_->closeSubmenu(true);
        return;
    }
    // A fade-out still hiding the content would hide it again at its end.
    content_->stopAllActions();
    XJMenu* old = submenu_;
    if (animated) {
        content_->setOpacity(0);
        content_->setVisible(true);
        submenu_ = nullptr;
        content_->runAction(dk::FadeIn::create(kAnimationTime));
        dk::Vector<dk::FiniteTimeAction*> steps;
        steps.pushBack(dk::EaseOut::create(dk::FadeOut::create(kAnimationTime), kFadeOutRate));
        steps.pushBack(dk::RemoveSelf::create(true));
        if (options_.onSubmenuClosed) {
            // The callback is read when the step runs, not when the sequence is built.
            steps.pushBack(dk::CallFunc::create([this] {
                if (auto closed = options_.onSubmenuClosed) closed();
            }));
        }
        old->runAction(dk::Sequence::create(steps));
        return;
    }
    content_->setOpacity(255);
    content_->setVisible(true);
    submenu_ = nullptr;
    old->removeFromParent(true);
    if (auto closed = options_.onSubmenuClosed) closed();
}

// Walks down to the menu whose submenu has no submenu of its own and closes that one; with no
// submenu at all, closeSubmenu hands the request to the parent.
void XJMenu::closeLastSubmenu(bool animated) {
    XJMenu* menu = this;
    while (menu->submenu_ && menu->submenu_->submenu_) menu = menu->submenu_;
    menu->closeSubmenu(animated);
}

// True whenever a submenu exists, even if its header has no back button to trigger.
bool XJMenu::handleBack() {
    if (!submenu_) return false;
    if (submenu_->submenu_) {
        submenu_->handleBack();
        return true;
    }
    if (auto* header = dynamic_cast<XJMenuHeader*>(submenu_->header_)) header->triggerBack();
    return true;
}
