/*
 * Talks to the matchmaking event service and downloads pictures. Start and end events are JSON
 * bodies built with a rapidjson writer and posted to the address kept in user defaults.
 * expectedTimeForMatch races the start event's reply against a scheduler timer and passes
 * whichever comes first to its callback. loadImage fetches a URL and hands the body to
 * XJPictureDecoder along with decodeImage, which accepts only PNG, JPEG and WebP data. The player
 * id comes from the registered services, or else from an anonymous number drawn once per process.
 */
#include "game/match/support/XJNetworkUtils.h"

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <new>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/JsonParse.h"
#include "engine/core/files/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/images/Image.h"
#include "game/match/support/XJMatchServices.h"
#include "game/match/support/XJPictureDecoder.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr const char* kContentTypeLine = "Content-type:application/json; charset=utf-8";
constexpr const char* kGroupPrefix = "dunkora_";

void readInt(const rapidjson::Value& object, const char* name, std::int32_t& field) {
    const auto member = object.FindMember(name);
    // An absent member, or one that is not an int, leaves the field at its previous value.
    if (member != object.MemberEnd() && member->value.IsInt()) field = member->value.GetInt();
}

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

}  // namespace

XJNetworkUtils* XJNetworkUtils::getInstance() {
    static XJNetworkUtils* instance = new XJNetworkUtils();
    return instance;
}

// The number is drawn once, when the single instance is built, so every event of the process
// carries the same anonymous id.
XJNetworkUtils::XJNetworkUtils() : anonymousNumber_(XJUtilities::randomInt(1, 100000000)) {}

std::string XJNetworkUtils::getPlayerId() const {
    std::string id = XJMatchServices::get()->getPlayerId();
    if (!id.empty()) return id;
    // With nobody signed in, the id is "p" followed by the number, for example "p4711".
    return "p" + std::to_string(anonymousNumber_);
}

std::string XJNetworkUtils::startEventBody(const XJMultiplayerRequest& request) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const std::string id = getPlayerId();
    const std::string group = kGroupPrefix + request.group;
    writer.StartObject();
    writer.Key("event");
    writer.String("start");
    writer.Key("id");
    writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    writer.Key("group");
    writer.String(group.c_str(), static_cast<rapidjson::SizeType>(group.size()));
    writer.Key("players");
    writer.Int(request.maxPlayers);
    writer.EndObject();
    // For player "p7" asking for up to 4 players, the body is
    // {"event":"start","id":"p7","group":"<prefix><group>","players":4}.
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string XJNetworkUtils::endEventBody(const XJMultiplayerRequest& request, Reason reason) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const std::string id = getPlayerId();
    const std::string group = kGroupPrefix + request.group;
    // Any reason other than play or bot is reported as "exit".
    const char* cause = reason == REASON_PLAY ? "play" : reason == REASON_BOT ? "bot" : "exit";
    writer.StartObject();
    writer.Key("event");
    writer.String("end");
    writer.Key("id");
    writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    writer.Key("group");
    writer.String(group.c_str(), static_cast<rapidjson::SizeType>(group.size()));
    writer.Key("cause");
    writer.String(cause);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string XJNetworkUtils::eventUrl() {
    std::string address = dk::UserDefault::getInstance()->getStringForKey(kServiceAddressKey, "");
    // The events name the player: they travel encrypted or not at all.
    if (address.rfind("https://", 0) != 0 || address.size() == 8) return std::string();
    while (address.back() == '/') address.pop_back();
    return address + kEventPath;
}

void XJNetworkUtils::post(const std::string& body,
                          const std::function<void(bool, std::int64_t, const std::vector<char>&)>& done) {
    auto* request = dk::network::HttpRequest::create();
    if (request == nullptr) return;
    request->setRequestType(dk::network::HttpRequest::Type::POST);
    // The address is read afresh for each post, so a change in user defaults applies to the next
    // event.
    request->setUrl(eventUrl());
    request->setHeaders({kContentTypeLine});
    request->setRequestData(body.data(), body.size());
    // Without a done function the response is ignored.
    if (done) {
        request->setResponseCallback([done](dk::network::HttpClient*, dk::network::HttpResponse* response) {
            done(response->isSucceed(), response->getResponseCode(), response->getResponseData());
        });
    }
    dk::network::HttpClient* client = dk::network::HttpClient::getInstance();
    // The certificate authority file name is also read from user defaults before every send.
    client->setCertificateFileName(dk::UserDefault::getInstance()->getStringForKey(kCertificateAuthorityKey, ""));
    client->send(request);
}

void XJNetworkUtils::expectedTimeForMatch(const XJMultiplayerRequest& request,
                                          const std::function<void(const ExpectedTimeData&)>& callback) {
    const bool allowBot = request.allowBot;
    // The reply and the timer share one flag: whichever comes first answers, the other does nothing.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, callback](const ExpectedTimeData& data) {
        if (*answered) return;
        *answered = true;
        if (callback) callback(data);
    };
    post(startEventBody(request), [answer, allowBot](bool succeeded, std::int64_t code, const std::vector<char>& body) {
        answer(readExpectedTime(succeeded, code, body, allowBot));
    });
    // The timer's answer keeps every field at its default except allowBot, which takes the
    // request's own value.
    ExpectedTimeData defaults;
    defaults.allowBot = allowBot;
    // A key of its own per event, so a second search in the same group gets its own time limit.
    const std::string key = "timeout_" + request.group + "#" + std::to_string(++timerCounter_);
    // Zero repeats and a delay of kReplyWait make this fire once, kReplyWait seconds after the
    // post. The never-destroyed instance is the scheduler target.
    scheduler()->schedule([answer, defaults](float) { answer(defaults); }, this, 0.0f, 0, kReplyWait, false, key);
}

void XJNetworkUtils::endMatch(const XJMultiplayerRequest& request, Reason reason) {
    post(endEventBody(request, reason), nullptr);
}

XJNetworkUtils::ExpectedTimeData XJNetworkUtils::readExpectedTime(bool succeeded, std::int64_t code,
                                                                  const std::vector<char>& body,
                                                                  bool requestAllowsBot) {
    ExpectedTimeData data;
    data.allowBot = requestAllowsBot;
    // Only a 2xx status with a body of 1 to kMaxReplyBytes bytes is parsed. A 404, an empty body
    // or a larger one leaves every field at its default.
    if (!succeeded || code < 200 || code > 299 || body.empty() || body.size() > kMaxReplyBytes) return data;
    rapidjson::Document document;
    // A reply nested deeper than kMaxReplyDepth, or one whose root is not an object, is treated
    // like a failed exchange.
    if (!dk::parseJson(document, body.data(), body.size(), kMaxReplyDepth) || !document.IsObject()) {
        return data;
    }
    readInt(document, "eta", data.eta);
    readInt(document, "maxEta", data.maxEta);
    readInt(document, "maxBotEta", data.maxBotEta);
    readInt(document, "botEta", data.botEta);
    readInt(document, "minPlayers", data.minPlayers);
    readInt(document, "maxPlayers", data.maxPlayers);
    const auto allowBot = document.FindMember("allowBot");
    // A boolean allowBot in the reply overrides the request's choice; a value of any other type
    // keeps it.
    if (allowBot != document.MemberEnd() && allowBot->value.IsBool()) data.allowBot = allowBot->value.GetBool();
    return data;
}

dk::RefPtr<dk::Image> XJNetworkUtils::decodeImage(const std::vector<char>& body) {
    if (body.empty()) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const auto length = static_cast<std::int64_t>(body.size());
    // Downloads are pictures only: no containers or texture formats from the web.
    switch (dk::Image::detectFormat(bytes, length)) {
        case dk::Image::Format::PNG:
        case dk::Image::Format::JPG:
        case dk::Image::Format::WEBP:
            break;
        default:
            return nullptr;
    }
    // adopt takes over the new object's only reference. A failed allocation or decode gives null.
    auto image = dk::RefPtr<dk::Image>::adopt(new (std::nothrow) dk::Image());
    if (!image || !image->initWithImageData(bytes, length)) return nullptr;
    return image;
}

void XJNetworkUtils::loadImage(const std::string& url, const std::function<void(dk::Image*)>& callback) {
    auto* request = dk::network::HttpRequest::create();
    if (request == nullptr) return;
    request->setRequestType(dk::network::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback([callback](dk::network::HttpClient*, dk::network::HttpResponse* response) {
        if (!callback) return;
        // A failed exchange goes the same way, so answers keep the order they were asked in.
        std::vector<char> body;
        // A failed request leaves the body empty, and decodeImage turns an empty body into null.
        if (response->isSucceed()) body = std::move(response->getResponseData());
        XJPictureDecoder::decode(std::move(body), decodeImage, callback);
    });
    dk::network::HttpClient* client = dk::network::HttpClient::getInstance();
    client->setCertificateFileName(dk::UserDefault::getInstance()->getStringForKey(kCertificateAuthorityKey, ""));
    client->send(request);
}
