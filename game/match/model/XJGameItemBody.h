/*
 * A catalogue ball: the menu item together with the body model it carries.
 */
#pragma once
#include <memory>

#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameItem.h"

// A ball of the catalogue.
class XJGameItemBody : public XJGameItem {
public:
    static std::shared_ptr<XJGameItemBody> create(const std::string& key, const std::string& image);

    XJBodyModel body;
};
