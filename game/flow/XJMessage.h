#pragma once
// Stand-in until online play lands (the online messages replace it): the base of the messages two
// devices exchange during an online match, told apart by their integer "msg".
#include <rapidjson/document.h>

#include <cstdint>
#include <memory>

class XJMessage {
public:
    explicit XJMessage(std::int32_t type = 0) : type(type) {}
    virtual ~XJMessage() = default;

    // A new document {"msg": type} followed by the message's own members.
    virtual std::shared_ptr<rapidjson::Document> toJson() const;
    // Reads the message's own members; never "msg". False for a member of the wrong JSON type:
    // the message is then unchanged and should be dropped.
    virtual bool fromJson(const std::shared_ptr<rapidjson::Document>& document);

    // The integer "msg"; 0 for an empty pointer, a missing member or one that is not an integer.
    static std::int32_t getType(const std::shared_ptr<rapidjson::Document>& document);

    std::int32_t type = 0;
};
