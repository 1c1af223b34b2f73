#pragma once
// The base of the messages two devices exchange during an online match, told apart by their
// integer "msg". A message is a short-lived value built for one send or one read.
#include <rapidjson/document.h>

#include <cstdint>
#include <memory>

class XJMessage {
public:
    // The "msg" of a player who left; no class carries it, only its type is looked at.
    static constexpr std::int32_t kTypePlayerLeft = 102;
    // Chunk size of the memory pool behind every message document.
    static constexpr std::size_t kPoolChunkBytes = 1024;

    explicit XJMessage(std::int32_t type = 0) : type(type) {}
    virtual ~XJMessage() = default;

    // A new document {"msg": type} followed by the message's own members.
    virtual std::shared_ptr<rapidjson::Document> toJson() const;
    // Reads the message's own members; never "msg". Absent members take their defaults. False for a
    // document that is not an object or a member of the wrong JSON type: the message is then
    // unchanged and should be dropped.
    virtual bool fromJson(const std::shared_ptr<rapidjson::Document>& document);

    // The integer "msg"; 0 for an empty pointer, a missing member or one that is not an integer.
    static std::int32_t getType(const std::shared_ptr<rapidjson::Document>& document);
    // True for the kinds this program reads: 1, 3, 100, 101 and 102.
    static bool isKnownType(std::int32_t type);
    // A new null document on its own memory pool of kPoolChunkBytes chunks, which lives exactly as
    // long as the document.
    static std::shared_ptr<rapidjson::Document> createDocument();

    std::int32_t type = 0;
};
