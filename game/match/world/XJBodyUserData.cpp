/*
 * Reads the {kind, object} records back out of Box2D fixtures, bodies and contacts.
 */
#include "game/match/world/XJBodyUserData.h"

#include <box2d/box2d.h>

XJBodyUserData* XJBodyUserData::of(const b2Fixture* fixture) {
    if (!fixture) return nullptr;
    // A user data pointer of 0 comes back as null.
    return reinterpret_cast<XJBodyUserData*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

XJBodyUserData* XJBodyUserData::of(const b2Body* body) {
    if (!body) return nullptr;
    return reinterpret_cast<XJBodyUserData*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

bool XJBodyUserData::bodyContact(const b2Contact* contact, XJBodyUserData** body, XJBodyUserData** other,
                                 b2Fixture** bodyFixture) {
    if (!contact) return false;
    auto* c = const_cast<b2Contact*>(contact);
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    XJBodyUserData* a = of(fa);
    XJBodyUserData* b = of(fb);
    // A fixture without a record ends the check before either kind is read.
    if (!a || !b) return false;
    // Each out pointer may be null; only the ones given are written, and nothing is written when
    // false is returned.
    if (a->kind == kindBody) {
        if (body) *body = a;
        if (other) *other = b;
        if (bodyFixture) *bodyFixture = fa;
        return true;
    }
    if (b->kind == kindBody) {
        if (body) *body = b;
        if (other) *other = a;
        if (bodyFixture) *bodyFixture = fb;
        return true;
    }
    return false;
}
