#pragma once
// The {kind, object} record every match body and its fixture carry as Box2D user data. The record
// lives inside the object it names; Box2D holds only its address (`userData.pointer`), set in the
// body and fixture definitions. A pointer of 0 means "no user data".
#include <cstdint>

class b2Body;
class b2Contact;
class b2Fixture;

struct XJBodyUserData {
    enum Kind : std::int32_t {
        kindNone = 0,
        kindNode = 1,  // followed by its node like a body; nothing of the match sets it
        kindEdge = 2,  // XJWorldEdge
        kindBody = 3,  // XJBody; every ball is one
        kindSensor = 4,  // XJWorldSensor
        kindForce = 5,  // XJWorldForce
        kindStaticBody = 6,  // XJWorldStaticBody
        kindObstacle = 7,  // XJObstacle
        kindNet = 8,  // XJNet, its side nodes
    };

    std::int32_t kind = kindNone;
    void* object = nullptr;

    // The value that goes into b2BodyDef::userData.pointer and b2FixtureDef::userData.pointer.
    std::uintptr_t pointer() { return reinterpret_cast<std::uintptr_t>(this); }

    // The record behind a fixture or body, or null when it carries none.
    static XJBodyUserData* of(const b2Fixture* fixture);
    static XJBodyUserData* of(const b2Body* body);

    // The two sides of a contact as the contact rules see them: true only when both fixtures carry
    // a record and one of them is a body (kind 3); `body` then gets that side and `other` the
    // opposite one (for two bodies, fixture A's side is the body).
    static bool bodyContact(const b2Contact* contact, XJBodyUserData** body, XJBodyUserData** other,
                            b2Fixture** bodyFixture = nullptr);
};
