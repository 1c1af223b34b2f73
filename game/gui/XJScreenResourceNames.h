#pragma once
// Names of the generated resources that the screens after the match core refer to: the menus and
// their widgets, the head-up display, dialogs, results, versus and loading screens and the four
// field scenes. Sprite frames are looked up in the sprite-frame cache (each lives in the sheet
// named beside it), pictures are image files outside the sheets (one per resolution under "hd"
// and "sd"), particle lists and sounds ("audio/" + name + ".mp3") are files. The resource tests
// check that every one of them exists at both resolutions, so code that uses a name should take it
// from here and add new ones here. The pictures of the catalogues' entries ("img" of every field
// and challenge) are read from the catalogues themselves.
#include <array>
#include <string_view>

struct XJScreenResourceNames {
    struct Frame {
        std::string_view name;
        std::string_view sheet;
    };

    static constexpr std::array<Frame, 119> kFrames = {
        {// main menu: word mark, the round avatar's holder and ring, default avatars, the twelve entries
         {"menu_logo.png", "menu"},
         {"pVSpBkg.png", "menu"},
         {"player_avatar_ring.png", "menu"},
         {"avatar.png", "menu"},
         {"avatarComputer.png", "menu"},
         {"quickMatch.png", "menu"},
         {"challengeFriends.png", "menu"},
         {"challenge.png", "menu"},
         {"multiplayerMatch.png", "menu"},
         {"leaderboards.png", "menu"},
         {"archievements.png", "menu"},
         {"profile.png", "menu"},
         {"inviteFriends.png", "menu"},
         {"options.png", "menu"},
         {"feedback.png", "menu"},
         {"moreGames.png", "menu"},
         {"howToPlay.png", "menu"},
         // widgets: menu arrow, close icon, the four button looks, play icons, switch, level ring, coin
         {"arrow_menu.png", "menu_items"},
         {"close.png", "menu_items"},
         {"button_metal.png", "menu_items"},
         {"button_noted.png", "menu_items"},
         {"button_disabled.png", "menu_items"},
         {"button_highlighted.png", "menu_items"},
         {"icon-play.png", "menu_items"},
         {"icon-playVideo.png", "menu_items"},
         {"gui_switch_on.png", "menu_items"},
         {"gui_switch_off.png", "menu_items"},
         {"level_back.png", "menu_items"},
         {"level_front.png", "menu_items"},
         {"gui_coin.png", "menu_items"},
         // challenge menus: the lock and the three cups of the player levels
         {"gui_lock.png", "menu_challenges"},
         {"cup_copper.jpg", "menu_challenges"},
         {"cup_silver.jpg", "menu_challenges"},
         {"cup_gold.jpg", "menu_challenges"},
         // head-up display: clock, time-up banner, countdown, multiplier badges, scoreboards, buttons
         {"timer.png", "gameplay"},
         {"time_up.png", "gameplay"},
         {"bg_circle.png", "gameplay"},
         {"airscrew.png", "gameplay"},
         {"cdt00.png", "gameplay"},
         {"cdt01.png", "gameplay"},
         {"cdt02.png", "gameplay"},
         {"cdt03.png", "gameplay"},
         {"multx2.png", "gameplay"},
         {"multx3.png", "gameplay"},
         {"score.png", "gameplay"},
         {"player_avatar.png", "gameplay"},
         {"player_name.png", "gameplay"},
         {"undefined.png", "gameplay"},
         {"pause.png", "gameplay"},
         {"cup_icon.png", "gameplay"},
         {"feedback_win.png", "gameplay"},
         {"feedback_lose.png", "gameplay"},
         {"table_score_4.png", "gameplay"},
         {"white.png", "gameplay"},
         // results panels
         {"rsl_rect.png", "gameplay"},
         {"rsl_matrix.png", "gameplay"},
         {"rsl_blue.png", "gameplay"},
         {"rsl_black.png", "gameplay"},
         {"rsl_semiCircle.png", "gameplay"},
         {"rsl_avLine01.png", "gameplay"},
         {"rsl_trophy.png", "gameplay"},
         {"rsl_lineName.png", "gameplay"},
         // classic field: clouds, traffic, skyline, kite, two flocks' wing beats
         {"cf_cloud00.png", "classic_f"},
         {"cf_cloud01.png", "classic_f"},
         {"cf_cloud02.png", "classic_f"},
         {"cf_car00.png", "classic_f"},
         {"cf_car01.png", "classic_f"},
         {"cf_car02.png", "classic_f"},
         {"cf_car03.png", "classic_f"},
         {"cf_tram.png", "classic_f"},
         {"cf_buildings.png", "classic_f"},
         {"cf_kite.png", "classic_f"},
         {"cf_birdAnim00_00.png", "classic_f"},
         {"cf_birdAnim00_01.png", "classic_f"},
         {"cf_birdAnim00_02.png", "classic_f"},
         {"cf_birdAnim00_03.png", "classic_f"},
         {"cf_birdAnim00_04.png", "classic_f"},
         {"cf_birdAnim00_05.png", "classic_f"},
         {"cf_birdAnim01_00.png", "classic_f"},
         {"cf_birdAnim01_01.png", "classic_f"},
         {"cf_birdAnim01_02.png", "classic_f"},
         {"cf_birdAnim01_03.png", "classic_f"},
         {"cf_birdAnim01_04.png", "classic_f"},
         {"cf_birdAnim01_05.png", "classic_f"},
         {"cf_birdAnim01_06.png", "classic_f"},
         {"cf_birdAnim01_07.png", "classic_f"},
         {"cf_birdAnim01_08.png", "classic_f"},
         {"cf_birdAnim01_09.png", "classic_f"},
         // street field: neons, windows, air conditioner (back plate, blade, body), fence, cat, garbage
         {"stf_neon00.png", "street_f"},
         {"stf_neon01.png", "street_f"},
         {"stf_window00.png", "street_f"},
         {"stf_window01.png", "street_f"},
         {"stf_ac00.png", "street_f"},
         {"stf_ac01.png", "street_f"},
         {"stf_ac03.png", "street_f"},
         {"stf_fenceCk.png", "street_f"},
         {"stf_fence_shadow.png", "street_f"},
         {"stf_cat.png", "street_f"},
         {"stf_garbage.png", "street_f"},
         // Jupiter field: star tiles, nebulas, planets, satellite, comet, sun and flares
         {"jf_starSky00.png", "jupiter_f"},
         {"jf_starSky01.png", "jupiter_f"},
         {"jf_starSky02.png", "jupiter_f"},
         {"jf_starSky03.png", "jupiter_f"},
         {"jf_starSky04.png", "jupiter_f"},
         {"jf_nebula00.png", "jupiter_f"},
         {"jf_nebula01.png", "jupiter_f"},
         {"jf_planet00.png", "jupiter_f"},
         {"jf_planet01.png", "jupiter_f"},
         {"jf_satellite.png", "jupiter_f"},
         {"jf_comet01.png", "jupiter_f"},
         {"jf_sun.png", "jupiter_f"},
         {"jf_flare00.png", "jupiter_f"},
         {"jf_flare01.png", "jupiter_f"},
         {"jf_flare02.png", "jupiter_f"},
         // storm field: clouds and lightning bolts
         {"sf_cloud00.png", "storm_f"},
         {"sf_cloud01.png", "storm_f"},
         {"sf_cloud02.png", "storm_f"},
         {"sf_lightning00.png", "storm_f"},
         {"sf_lightning01.png", "storm_f"}}};

    // The four button looks with the cap insets (x, y, width, height in points of the untrimmed
    // frame) their nine-slice backgrounds use; all zero selects the default of a third per side.
    struct ButtonLook {
        std::string_view frame;
        float x, y, width, height;
    };
    static constexpr std::array<ButtonLook, 4> kButtonLooks = {{{"button_metal.png", 0, 0, 0, 0},
                                                                {"button_noted.png", 16, 16, 204, 61},
                                                                {"button_disabled.png", 0, 0, 0, 0},
                                                                {"button_highlighted.png", 0, 0, 0, 0}}};

    // Pictures outside the sheets: the four courts, the loading picture and the maker's mark on the
    // loading bar, the menu still, the tutorial's hand (idle and pressed).
    static constexpr std::array<std::string_view, 9> kPictures = {"gp_backgrounds/bg_classic.webp",
                                                                  "gp_backgrounds/bg_street.webp",
                                                                  "gp_backgrounds/bg_jupiter.webp",
                                                                  "gp_backgrounds/bg_storm.webp",
                                                                  "loading/loading.webp",
                                                                  "varko.png",
                                                                  "common/video/bg.png",
                                                                  "common/tutorial/tutorial_hand.png",
                                                                  "common/tutorial/tutorial_hand2.png"};

    // The street field's water vapour.
    static constexpr std::array<std::string_view, 1> kParticleLists = {"particles/d_wVapor.plist"};

    // The verdict sounds after an opponent match or a challenge.
    static constexpr std::array<std::string_view, 3> kEffects = {"win", "lose", "tie"};
};
