#pragma once
#include <memory>

#include "game/match/model/XJGameItem.h"
#include "game/match/model/XJMultiplayerRequest.h"

// An online level: the matchmaking request it asks for.
class XJGameItemOnlineLevel : public XJGameItem {
public:
    static std::shared_ptr<XJGameItemOnlineLevel> create(const std::string& key, const std::string& title,
                                                         const std::string& image);

    XJMultiplayerRequest request;
};
