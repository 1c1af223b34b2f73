#pragma once
// Names of the generated resources that the match refers to: sprite frames (looked up in the
// sprite-frame cache), particle lists and sounds ("audio/" + name + ".mp3"). The resource tests
// check that every one of them exists in the generated tree, so code that uses a name should
// take it from here and add new ones here.
#include <array>
#include <string_view>

struct XJMatchResourceNames {
    // Frames the match core shows by name.
    static constexpr std::array<std::string_view, 31> kFrames = {
        // balls of the catalogue, the ball shadow, aim marker and the glow behind the next ball
        "ball_basket.png", "sword.png", "banana.png", "ball_rugby.png", "ball8.png", "shadow.png", "target.png",
        "ray2.png",
        // classic court basket and its wheeled stand
        "cf_basketHoop.png", "cf_basketBackboard.png", "cf_basketBackboard_half.png", "cf_basketStruct.png",
        "cf_basketShadow.png", "cf_basketWheel00.png", "cf_basketWheel01.png",
        // Jupiter's flying basket and meteorites
        "jf_basketHoop.png", "jf_basketBackboard.png", "jf_basketBackboard_half.png", "jf_engine_fire.png",
        "jf_meteorite00.png", "jf_meteorite01.png",
        // street and storm court baskets
        "stf_basketHoop.png", "stf_basketBackboard.png", "stf_basketBackboard_half.png", "sf_basketHoop.png",
        "sf_basketBackboard.png", "sf_basketBackboard_half.png",
        // portal glow and the two celebrations
        "teleportGlow.png", "yeehaw.png", "clean_shot_1.png", "clean_shot_2.png"};

    // Obstacle images the field layouts name in their "img" members.
    static constexpr std::array<std::string_view, 6> kObstacleFrames = {
        "obs_wall.png", "obs_wall_tall.png", "obs_block.png", "obs_spring.png", "obs_bomb.png", "obs_portal.png"};

    // The sprite sheets the start-up loader reads, "<sheet>.plist" with "<sheet>.webp".
    static constexpr std::array<std::string_view, 8> kSheets = {
        "menu", "menu_items", "menu_challenges", "storm_f", "classic_f", "street_f", "jupiter_f", "gameplay"};

    static constexpr std::array<std::string_view, 8> kParticleLists = {
        "particles/d_fire.plist",    "particles/d_rain.plist",         "particles/d_leaves.plist",
        "particles/d_spring.plist",  "particles/d_basketEngine.plist", "particles/d_meteor.plist",
        "particles/d_meteor2.plist", "particles/d_explosion.plist"};

    // Sound effects, grouped as the sound manager prepares them.
    static constexpr std::array<std::string_view, 25> kEffects = {
        "airhorn",    "back",      "ballbounce", "bbackboard", "bhoop",   "found", "net",
        "next",       "peep01",    "swish",      "tab",        "whistle", "yehaa",  // every screen
        "birds",      "car",       "tram",  // classic court
        "waterSpray",  // street court
        "satellite",  "meteor",    "gas",  // Jupiter
        "thunder00",  "thunder01",  // storm
        "spring",     "bomb",      "teleport"};  // challenge obstacles

    static constexpr std::array<std::string_view, 6> kMusic = {"theme",       "prematch",     "classicField",
                                                               "streetField", "jupiterField", "stormField"};

    // Game data files read by name through the file lookup: the two catalogues (whose entries name
    // their field layouts under "fields/"), the physics shapes, the two fragment shaders of the
    // start-up list and the fonts.
    static constexpr std::array<std::string_view, 7> kDataFiles = {
        "fields/main_fields.json", "fields/main_challenges.json", "shapes/shapes.plist",   "shaders/greyScale.fsh",
        "shaders/pwbgra.fsh",      "fonts/RussoOne-Regular.ttf",  "fonts/NotoCJK-bold.otf"};
};
