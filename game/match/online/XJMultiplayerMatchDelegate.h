#pragma once
// The receiver of the documents an online match wrapper hands over: the game controller.
#include <rapidjson/document.h>

#include <memory>
#include <string>

class XJMultiplayerMatch;

class XJMultiplayerMatchDelegate {
public:
    virtual ~XJMultiplayerMatchDelegate() = default;
    // One decoded document from `senderId`, on the main thread.
    virtual void onMessage(XJMultiplayerMatch* match, const std::shared_ptr<rapidjson::Document>& document,
                           const std::string& senderId) = 0;
};
