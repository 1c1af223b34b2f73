// Writes one field layout file of res/fields/ from its compact source in assets/fields/layouts/.
//
// The source names only what differs between fields: where the rim stands, the ground line, the
// throwing areas, an optional storm and the obstacles. The basket itself (backboard, rim, basket
// sensors, the forbidden sensor under the net, ground and stand) is laid out here around the rim
// point, so every field gets the same, tested basket geometry.
//
// Usage: layoutgen <source.json> <layout.json>
#include "engine/core/base/JsonParse.h"
#include "game/match/model/XJShapeCheck.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rapidjson::Document;
using rapidjson::SizeType;
using rapidjson::Value;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Visible design size the layouts are drawn for.
constexpr double kWidth = 1500.0;
constexpr double kHeight = 750.0;
// Points per metre of a match, for the polygon check in metres.
constexpr double kPtm = 113.0;

struct Error {
    std::string text;
};

double number(const Value& obj, const char* key) {
    if (!obj.IsObject() || !obj.HasMember(key) || !obj[key].IsNumber())
        throw Error{std::string("\"") + key + "\" must be a number"};
    double v = obj[key].GetDouble();
    if (!std::isfinite(v)) throw Error{std::string("\"") + key + "\" is not finite"};
    return v;
}

double numberOr(const Value& obj, const char* key, double fallback) {
    return obj.HasMember(key) ? number(obj, key) : fallback;
}

std::string text(const Value& obj, const char* key) {
    if (!obj.HasMember(key) || !obj[key].IsString()) throw Error{std::string("\"") + key + "\" must be a string"};
    return obj[key].GetString();
}

void points(Writer& w, std::initializer_list<double> xy) {
    w.StartArray();
    for (double v : xy) w.Double(v);
    w.EndArray();
}

void edge(Writer& w, const char* key, std::initializer_list<double> xy, double rest, double fr) {
    w.StartObject();
    w.Key("key");
    w.String(key);
    w.Key("rest");
    w.Double(rest);
    w.Key("fr");
    w.Double(fr);
    w.Key("p");
    points(w, xy);
    w.EndObject();
}

void sensor(Writer& w, const char* key, std::initializer_list<double> xy) {
    w.StartObject();
    w.Key("key");
    w.String(key);
    w.Key("p");
    points(w, xy);
    w.EndObject();
}

void staticCircle(Writer& w, const char* key, double x, double y, double r, double res, double fri) {
    w.StartObject();
    w.Key("body");
    w.StartObject();
    w.Key("flag");
    w.String("static");
    w.Key("key");
    w.String(key);
    w.Key("dx");
    w.Double(x);
    w.Key("dy");
    w.Double(y);
    w.Key("res");
    w.Double(res);
    w.Key("fri");
    w.Double(fri);
    w.Key("shape");
    w.StartObject();
    w.Key("cr");
    w.Double(r);
    w.EndObject();
    w.EndObject();
    w.EndObject();
}

// Copies an obstacle's shape after checking it is one the layout reader keeps: a circle ("cr") or
// a polygon ("v"). A box would be dropped by the reader and leave the obstacle without a body.
void obstacleShape(Writer& w, const Value& shape) {
    if (!shape.IsObject()) throw Error{"obstacle \"shape\" must be an object"};
    w.StartObject();
    if (shape.HasMember("cr")) {
        double r = number(shape, "cr");
        if (r <= 0) throw Error{"obstacle circle radius must be positive"};
        w.Key("cr");
        w.Double(r);
    } else if (shape.HasMember("v") && shape["v"].IsArray()) {
        const Value& v = shape["v"];
        if (v.Size() % 2 != 0 || v.Size() < 6 || v.Size() > 16) throw Error{"obstacle \"v\" must hold 3 to 8 points"};
        std::vector<b2Vec2> metres;
        for (SizeType i = 0; i < v.Size(); i += 2) {
            if (!v[i].IsNumber() || !v[i + 1].IsNumber()) throw Error{"obstacle \"v\" holds a non-number"};
            metres.emplace_back(float(v[i].GetDouble() / kPtm), float(v[i + 1].GetDouble() / kPtm));
        }
        std::string why;
        if (!XJShapeCheck::checkPolygon(metres.data(), int(metres.size()), &why))
            throw Error{"obstacle polygon: " + why};
        w.Key("v");
        w.StartArray();
        for (const Value& n : v.GetArray()) w.Double(n.GetDouble());
        w.EndArray();
    } else {
        throw Error{"obstacle shape needs \"cr\" or \"v\""};
    }
    w.EndObject();
}

void obstacle(Writer& w, const Value& o, std::set<std::string>& keys) {
    if (!o.IsObject()) throw Error{"obstacle must be an object"};
    const std::string flag = text(o, "flag");
    if (flag != "wall" && flag != "spring" && flag != "bomb" && flag != "teleport") {
        throw Error{"unknown obstacle flag \"" + flag + "\""};
    }
    const std::string key = text(o, "key");
    if (!keys.insert(key).second) throw Error{"obstacle key \"" + key + "\" used twice"};
    if (!o.HasMember("at") || !o["at"].IsArray() || o["at"].Size() != 2 || !o["at"][0].IsNumber() ||
        !o["at"][1].IsNumber()) {
        throw Error{"obstacle \"at\" must be [x, y]"};
    }
    if (!o.HasMember("shape")) throw Error{"obstacle needs a \"shape\""};
    w.StartObject();
    w.Key("key");
    w.String(key.c_str());
    w.Key("img");
    w.String(text(o, "img").c_str());
    // Every obstacle of our fields stands (or spins) where it is placed: duration 0 stops the
    // drift a missing "dur" would start.
    w.Key("dur");
    w.Double(0);
    w.Key("dl");
    w.Double(numberOr(o, "dl", 0));
    if (flag == "teleport") {
        const std::string role = text(o, "btf");
        if (role != "sender" && role != "receiver") throw Error{"portal \"btf\" must be sender or receiver"};
        w.Key("btf");
        w.String(role.c_str());
        if (role == "sender") {
            w.Key("btri");
            w.String(text(o, "btri").c_str());
        }
    }
    w.Key("body");
    w.StartObject();
    w.Key("flag");
    w.String(flag.c_str());
    w.Key("dx");
    w.Double(o["at"][0].GetDouble());
    w.Key("dy");
    w.Double(o["at"][1].GetDouble());
    w.Key("rot");
    w.Double(numberOr(o, "rot", 0));
    w.Key("av");
    w.Double(numberOr(o, "av", 0));
    w.Key("res");
    w.Double(numberOr(o, "res", 0.3));
    w.Key("fri");
    w.Double(numberOr(o, "fri", 0.4));
    w.Key("imp");
    w.Double(numberOr(o, "imp", 0));
    w.Key("shape");
    obstacleShape(w, o["shape"]);
    w.EndObject();
    w.EndObject();
}

std::string generate(const Document& src) {
    if (!src.IsObject()) throw Error{"source must be a JSON object"};
    if (!src.HasMember("rim") || !src["rim"].IsArray() || src["rim"].Size() != 2 || !src["rim"][0].IsNumber() ||
        !src["rim"][1].IsNumber()) {
        throw Error{"\"rim\" must be [x, y]"};
    }
    const double rx = src["rim"][0].GetDouble();
    const double ry = src["rim"][1].GetDouble();
    const double ground = number(src, "ground");
    if (rx < 200 || rx > kWidth - 200 || ry < ground + 200 || ry > kHeight - 150)
        throw Error{"rim lies outside the field"};

    rapidjson::StringBuffer out;
    Writer w(out);
    w.SetIndent(' ', 1);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();

    // Basket geometry around the rim point R (the front rim, nearest the thrower; throws go
    // right to left). The backboard stands 78 points behind it; the opening between the back
    // rim and the front rim is 62 points, wide enough for a 38-point ball.
    const double board = rx - 78;
    w.Key("edges");
    w.StartArray();
    // The ground's second point is an offset from the visible rectangle's bottom-right corner.
    edge(w, "EGround", {-200, ground, 200, ground}, 0.5, 0.6);
    edge(w, "EBackboard", {board, ry - 30, board, ry + 125}, 0.4, 0.3);
    edge(w, "EBasketHoop", {board, ry, rx - 66, ry}, 0.3, 0.4);
    w.EndArray();

    w.Key("sensors");
    w.StartArray();
    sensor(w, "SBasketS01", {rx - 62, ry + 6, rx - 8, ry + 6});
    sensor(w, "SBasketS02", {rx - 56, ry - 36, rx - 14, ry - 36});
    // Under the net: a ball that comes up through the basket touches it first and cannot score.
    sensor(w, "SForbidden", {rx - 52, ry - 75, rx - 18, ry - 75});
    w.EndArray();

    w.Key("forces");
    w.StartArray();
    if (src.HasMember("storm")) {
        const Value& s = src["storm"];
        w.StartObject();
        w.Key("key");
        w.String("storm");
        w.Key("fx");
        w.Double(number(s, "fx"));
        w.Key("fy");
        w.Double(numberOr(s, "fy", 0));
        // The wind blows over the whole field above the ground.
        w.Key("x");
        w.Double(kWidth / 2);
        w.Key("y");
        w.Double((ground + kHeight) / 2 + 100);
        w.Key("shape");
        w.StartObject();
        w.Key("bw");
        w.Double(kWidth + 400);
        w.Key("bh");
        w.Double(kHeight - ground + 200);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();

    w.Key("bodies");
    w.StartArray();
    staticCircle(w, "SBBasketHoop", rx, ry, 4, 0.35, 0.4);
    // The foot of the basket stand, behind the backboard.
    staticCircle(w, "SBGround", board - 70, ground + 24, 24, 0.5, 0.6);
    std::set<std::string> keys;
    if (src.HasMember("obstacles")) {
        if (!src["obstacles"].IsArray()) throw Error{"\"obstacles\" must be an array"};
        for (const Value& o : src["obstacles"].GetArray()) obstacle(w, o, keys);
    }
    w.EndArray();

    // Throwing areas as [left, top, right, bottom]. Without any, the reader derives one from the
    // rim; with some, they replace it.
    w.Key("spawns");
    w.StartArray();
    if (src.HasMember("spawns")) {
        if (!src["spawns"].IsArray()) throw Error{"\"spawns\" must be an array"};
        for (const Value& a : src["spawns"].GetArray()) {
            if (!a.IsArray() || a.Size() != 4) throw Error{"a spawn area must be [left, top, right, bottom]"};
            for (const Value& n : a.GetArray()) {
                if (!n.IsNumber()) throw Error{"a spawn area holds a non-number"};
            }
            double l = a[0].GetDouble(), t = a[1].GetDouble(), r = a[2].GetDouble(), b = a[3].GetDouble();
            if (!(l < r && b < t) || l < 0 || r > kWidth || b <= ground + 19 || t > kHeight) {
                throw Error{"spawn area is empty or outside the field"};
            }
            if (l < rx + 40) throw Error{"spawn area reaches over the basket"};
            w.StartObject();
            w.Key("shape");
            w.StartObject();
            w.Key("v");
            points(w, {l, t, r, t, r, b, l, b});
            w.EndObject();
            w.EndObject();
        }
    }
    w.EndArray();
    w.EndObject();

    // Every portal sender must name a receiver of this field.
    if (src.HasMember("obstacles")) {
        std::set<std::string> receivers;
        for (const Value& o : src["obstacles"].GetArray()) {
            if (text(o, "flag") == "teleport" && text(o, "btf") == "receiver") receivers.insert(text(o, "key"));
        }
        for (const Value& o : src["obstacles"].GetArray()) {
            if (text(o, "flag") == "teleport" && text(o, "btf") == "sender" && !receivers.count(text(o, "btri"))) {
                throw Error{"portal \"" + text(o, "key") + "\" sends to no receiver"};
            }
        }
    }
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layoutgen <source.json> <layout.json>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "layoutgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string source = buf.str();
    Document doc;
    const dk::JsonParseResult parsed = dk::parseJson(doc, source.data(), source.size());
    if (!parsed) {
        std::fprintf(stderr, "%s: offset %zu: %s\n", argv[1], parsed.offset(), parsed.what());
        return 1;
    }
    std::string layout;
    try {
        layout = generate(doc);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.text.c_str());
        return 1;
    }
    // Written to a temporary name first, so a failed run never leaves a half file that the build
    // would take as up to date.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << layout;
        if (!out.good()) {
            std::fprintf(stderr, "layoutgen: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "layoutgen: cannot rename %s\n", tmp.c_str());
        return 1;
    }
    return 0;
}
