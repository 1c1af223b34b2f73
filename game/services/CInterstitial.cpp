/*
 * Builds the promotional interstitial layer and runs its life. The picture is fetched over https,
 * decoded off the engine thread, made into a texture and sprite, and placed scaled to fit.
 * Attempts and impressions then decide when the layer shows. Visibility and the touch listener
 * always change together through setShown, so a hidden layer never swallows touches. A shared
 * token that expires in the destructor stops a late download from reaching a destroyed layer.
 */
#include "game/services/CInterstitial.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/core/files/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/XJNetworkUtils.h"
#include "game/match/support/XJPictureDecoder.h"
#include "game/services/PromoPictureReader.h"

CInterstitial::CInterstitial(const std::string& imageURL, int numAttToShow, int maxImpressions, dk::Scene* scene)
    : imageURL_(imageURL), parentScene_(scene), numAttToShow_(numAttToShow), maxImpressions_(maxImpressions) {}

// Resetting the token expires every weak copy held by a pending download, so pictureArrived is
// never reached afterwards.
CInterstitial::~CInterstitial() { alive_.reset(); }

CInterstitial* CInterstitial::create(const std::string& imageURL, int numAttToShow, int maxImpressions,
                                     dk::Scene* scene) {
    // adopt takes the single reference that new gives; when init fails, the RefPtr frees the
    // half-built layer on return.
    auto layer = dk::RefPtr<CInterstitial>::adopt(new (std::nothrow)
                                                      CInterstitial(imageURL, numAttToShow, maxImpressions, scene));
    if (!layer || !layer->init()) return nullptr;
    // The maker's reference goes to the pool; the scene, when there is one, holds its own.
    CInterstitial* made = layer.release();
    made->autorelease();
    return made;
}

bool CInterstitial::init() {
    if (!dk::Layer::init()) return false;
    setAnchorPoint(dk::Vec2::ZERO);
    setPosition(dk::Vec2::ZERO);
    setGlobalZOrder(float(kZOrder));
    setVisible(false);

    if (dk::LayerColor* backdrop = dk::LayerColor::create(dk::Color4B(0, 0, 0, kBackdropOpacity))) addChild(backdrop);

    // The lambda holds a raw this and no reference to the layer; only the weak token tells it
    // whether the layer still exists.
    std::weak_ptr<int> alive = alive_;
    spriteFromURL(imageURL_, [this, alive](dk::Sprite* sprite) {
        if (alive.expired()) return;
        pictureArrived(sprite);
    });

    // With no scene given and none running, the layer has no parent, and only the autorelease from
    // create holds it.
    if (parentScene_ == nullptr) parentScene_ = _director->getRunningScene();
    if (parentScene_ != nullptr) parentScene_->addChild(this, kZOrder);

    initEventListener();
    // Pauses the listener that was just installed, so touches pass through to the scene until the
    // first show.
    setShown(false);
    return true;
}

void CInterstitial::pictureArrived(dk::Sprite* sprite) {
    if (sprite == nullptr) return;
    const dk::Size& layer = getContentSize();
    const dk::Size& size = sprite->getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    sprite->setPosition(layer.width / 2, layer.height / 2);
    // Fits the picture inside the layer less a margin on each side, taking the smaller ratio so
    // neither side overflows: for a 1024x768 layer and a 500x500 picture, byWidth is 1004/500 =
    // 2.008 and byHeight is 748/500 = 1.496, so the scale is 1.496.
    const float byWidth = (layer.width - 2 * kMargin) / size.width;
    const float byHeight = (layer.height - 2 * kMargin) / size.height;
    sprite->setScale(byHeight > byWidth ? byWidth : byHeight);
    addChild(sprite);
    picture_ = sprite;
    loaded_ = true;
}

void CInterstitial::tryShow() {
    // With numAttToShow 3, the first two calls keep the layer hidden and the third shows it; a
    // value below 1 shows it at the first attempt.
    if (loaded_ && impressions_ < maxImpressions_) {
        ++attempts_;
        setShown(attempts_ >= numAttToShow_);
    } else {
        setShown(false);
    }
}

void CInterstitial::hide() {
    setShown(false);
    ++impressions_;
    // Attempts start again from zero, so the next showing needs numAttToShow fresh attempts.
    attempts_ = 0;
    if (impressions_ >= maxImpressions_) {
        // At the last impression the listener is removed instead of paused, and the sprite leaves
        // the layer; onTouchEnd then returns early because picture_ is null.
        getEventDispatcher()->removeListenersForTarget(this);
        if (picture_ != nullptr) {
            picture_->removeFromParent(true);
            picture_ = nullptr;
        }
    }
}

void CInterstitial::setShown(bool shown) {
    setVisible(shown);
    if (shown) {
        getEventDispatcher()->resumeListenersForTarget(this);
    } else {
        getEventDispatcher()->pauseListenersForTarget(this);
    }
}

void CInterstitial::initEventListener() {
    auto* listener = dk::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming every touch as it begins is what lets the swallowing listener block the scene
    // beneath while the layer shows.
    listener->onTouchBegan = [](dk::Touch*, dk::Event*) { return true; };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event*) { onTouchEnd(touch); };
    getEventDispatcher()->addListenerForNode(listener, this);
}

void CInterstitial::onTouchEnd(dk::Touch* touch) {
    if (picture_ == nullptr) return;
    const dk::Vec2 at = picture_->convertTouchToNodeSpace(touch);
    const dk::Size& size = picture_->getContentSize();
    // The test uses the picture's own node space; touches outside the picture are swallowed but do
    // nothing. For a 600x400 picture, the corner closes for touches with x > 500 and y > 300.
    if (at.x < 0 || at.y < 0 || at.x > size.width || at.y > size.height) return;
    if (at.x > size.width - kCloseCorner && at.y > size.height - kCloseCorner) {
        hide();
        return;
    }
    // Hidden before the callback runs, so a callback that shows another layer or changes scene
    // finds this one already closed and counted.
    hide();
    // A copy: the callback may replace itself or the scene.
    const std::function<void()> click = clickCallback;
    if (click) click();
}

void CInterstitial::spriteFromURL(const std::string& url, const std::function<void(dk::Sprite*)>& callback) {
    loadImage(url, [callback](dk::Image* image) {
        // Every failure path still calls back once, with null, so the caller's wait always ends.
        if (image == nullptr) {
            if (callback) callback(nullptr);
            return;
        }
        auto texture = dk::RefPtr<dk::Texture2D>::adopt(new (std::nothrow) dk::Texture2D());
        if (!texture || !texture->initWithImage(image)) {
            if (callback) callback(nullptr);
            return;
        }
        dk::Sprite* sprite = dk::Sprite::createWithTexture(texture);
        if (callback) callback(sprite);
    });
}

void CInterstitial::loadImage(const std::string& url, const std::function<void(dk::Image*)>& callback) {
    if (!PromoPictureReader::isAllowedAddress(url)) {
        dk::log("CInterstitial: the picture address is not an https address");
        if (callback) callback(nullptr);
        return;
    }
    dk::network::HttpRequest* request = dk::network::HttpRequest::create();
    dk::network::HttpClient* client = dk::network::HttpClient::getInstance();
    if (request == nullptr || client == nullptr) {
        if (callback) callback(nullptr);
        return;
    }
    request->setRequestType(dk::network::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback([callback](dk::network::HttpClient*, dk::network::HttpResponse* response) {
        if (!callback) return;
        // Success, status and size are read before the body is moved into the decoder, which
        // leaves the data empty for the log line.
        const bool succeeded = response->isSucceed();
        const std::int64_t status = response->getResponseCode();
        const std::size_t size = response->getResponseData().size();
        // Decoded off the engine thread; the reader refuses a failed exchange itself, in its turn.
        XJPictureDecoder::decode(
            std::move(response->getResponseData()),
            [succeeded, status](const std::vector<char>& body) {
                return PromoPictureReader::read(succeeded, status, body);
            },
            [callback, status, size](dk::Image* image) {
                if (image == nullptr) {
                    dk::log("CInterstitial: no usable picture (status %lld, %zu bytes)", static_cast<long long>(status),
                            size);
                }
                callback(image);
            });
    });
    // The certificate file is the one stored under the network utilities' key, or an empty name
    // when none was stored.
    client->setCertificateFileName(
        dk::UserDefault::getInstance()->getStringForKey(XJNetworkUtils::kCertificateAuthorityKey, ""));
    client->send(request);
}
