#pragma once
// Every text key the game looks up with XJUtilities::localize, grouped by the screen that shows
// it. Code names a key through its constant (XJTextKeys::menu_paused), so a key that is not listed
// cannot be named. A key added here is added to all twelve language files in the same change; the
// language-file tests check every file against this list.
#include <array>
#include <span>
#include <string>
#include <string_view>

// One list per screen, X(key) for each of its keys. Each list expands once into the constants and
// once into the screen's array, so the two cannot disagree.
// clang-format off

#define XJ_TEXT_KEYS_LOADING(X) \
    X(loading_game) \
    X(game_load_failed)

// The main menu's tabs and entries, and its exit question.
#define XJ_TEXT_KEYS_MAIN_MENU(X) \
    X(mm_play) \
    X(mm_social) \
    X(mm_options) \
    X(mm_quick) \
    X(mm_multiplayer) \
    X(mm_challenges) \
    X(mm_computer) \
    X(mm_leaderboards) \
    X(mm_achievements) \
    X(mm_profile) \
    X(mm_invite) \
    X(mm_settings) \
    X(mm_feedback) \
    X(mm_moregames) \
    X(mm_howtoplay) \
    X(exit_ask)

// Titles of the field and obstacle-level submenus (the others reuse main-menu keys).
#define XJ_TEXT_KEYS_SUBMENUS(X) \
    X(mm_fields) \
    X(mm_obstacles)

#define XJ_TEXT_KEYS_FEEDBACK(X) \
    X(dialog_feedback_t) \
    X(dialog_feedback_d) \
    X(dialog_send_feedback)

#define XJ_TEXT_KEYS_RATING(X) \
    X(menu_opinion) \
    X(yes) \
    X(no) \
    X(menu_rate) \
    X(rate_message) \
    X(rate_yes) \
    X(rate_later)

#define XJ_TEXT_KEYS_SIGN_IN(X) \
    X(online_logging_in_title) \
    X(online_logging_in_desc) \
    X(game_center_disabled_title) \
    X(game_center_disabled_description)

// Words on the buttons and switches of every screen.
#define XJ_TEXT_KEYS_BUTTONS(X) \
    X(Accept) \
    X(Retry) \
    X(Exit) \
    X(Cancel) \
    X(Continue) \
    X(Back) \
    X(Next) \
    X(Play) \
    X(Skip) \
    X(Buy) \
    X(button_use) \
    X(button_using) \
    X(SignIn) \
    X(Music) \
    X(Sound)

// The head-up display's pause menu.
#define XJ_TEXT_KEYS_HUD(X) \
    X(menu_paused)

// Results: captions, challenge verdicts, footer buttons, the parts of the share message and the line
// that says where a share went.
#define XJ_TEXT_KEYS_RESULTS(X) \
    X(player_stats) \
    X(Score) \
    X(Total_shots) \
    X(In_shots) \
    X(Accuracy) \
    X(challenge_met) \
    X(challenge_failed) \
    X(challenge_yeeha) \
    X(challenge_ouch) \
    X(RS_btn_playAgain) \
    X(RS_btn_mainMenu) \
    X(RS_btn_shareScore) \
    X(RS_btn_shareScoreChll) \
    X(RS_btn_rateGame) \
    X(share_txt_arcade_p1) \
    X(share_txt_arcade_p2) \
    X(share_txt_arcade_p3) \
    X(share_txt_multiplayer_p1) \
    X(share_txt_challenge_p1) \
    X(share_on_clipboard) \
    X(share_picture_saved)

#define XJ_TEXT_KEYS_VERSUS(X) \
    X(m_online_match) \
    X(m_play_again)

// Matchmaking, the online match, its opponents and its errors.
#define XJ_TEXT_KEYS_ONLINE(X) \
    X(online_searching_players) \
    X(online_expected_time) \
    X(online_starting_game) \
    X(online_waiting_opponent) \
    X(online_opponent_play_again) \
    X(online_opponent_disconnected) \
    X(online_connection_lost) \
    X(Computer_name) \
    X(Guest) \
    X(Error) \
    X(error)

// Upper-cased through the C library's byte-wise toupper, which leaves non-ASCII letters as they
// are, so the files write these titles in capitals already.
#define XJ_TEXT_KEYS_LIVE_RANKING(X) \
    X(lr_classicF_title) \
    X(lr_streetF_title) \
    X(lr_jupiterF_title) \
    X(lr_stormF_title)

#define XJ_TEXT_KEYS_PROFILE(X) \
    X(profile_online_stats) \
    X(profile_offline_stats) \
    X(profile_machine_stats) \
    X(profile_wins) \
    X(profile_draws) \
    X(profile_losses) \
    X(profile_win_percent) \
    X(profile_best_sc) \
    X(profile_in_shots) \
    X(profile_out_shots) \
    X(profile_total_shots) \
    X(profile_swishes) \
    X(profile_accuracy)

#define XJ_TEXT_KEYS_TUTORIAL(X) \
    X(menu_tutorial) \
    X(tutorial_step1) \
    X(tutorial_step2) \
    X(tutorial_step3) \
    X(tutorial_step4) \
    X(tutorial_step5) \
    X(tutorial_o_step1) \
    X(tutorial_o_step2) \
    X(tutorial_o_step3) \
    X(tutorial_o_step4) \
    X(tutorial_o_step5) \
    X(tutorial_o_step6)

// Not a text: "1" in the files whose texts need the CJK font; the other files leave it out.
#define XJ_TEXT_KEYS_FONT(X) \
    X(ttf_chinese)

// Title ("field_" + key) and description ("field_" + key + "_d") of every field and challenge of the
// catalogues; the catalogue builds these names itself (fieldTitle, fieldDescription).
#define XJ_TEXT_KEYS_CATALOGUE(X) \
    X(field_classic) \
    X(field_classic_d) \
    X(field_street) \
    X(field_street_d) \
    X(field_jupiter) \
    X(field_jupiter_d) \
    X(field_storm) \
    X(field_storm_d) \
    X(field_jupiter_ia) \
    X(field_jupiter_ia_d) \
    X(field_storm_ia) \
    X(field_storm_ia_d) \
    X(field_mp_classic) \
    X(field_mp_classic_d) \
    X(field_ch_meteors) \
    X(field_ch_meteors_d) \
    X(field_level_00) \
    X(field_level_00_d) \
    X(field_weirdBalls) \
    X(field_weirdBalls_d) \
    X(field_hoopInMotion) \
    X(field_hoopInMotion_d) \
    X(field_cleanShot) \
    X(field_cleanShot_d) \
    X(field_level_tutorial) \
    X(field_level_tutorial_d) \
    X(field_level_01) \
    X(field_level_01_d) \
    X(field_level_02) \
    X(field_level_02_d) \
    X(field_level_03) \
    X(field_level_03_d) \
    X(field_level_04) \
    X(field_level_04_d) \
    X(field_level_05) \
    X(field_level_05_d) \
    X(field_level_06) \
    X(field_level_06_d) \
    X(field_level_07) \
    X(field_level_07_d) \
    X(field_level_08) \
    X(field_level_08_d) \
    X(field_level_09) \
    X(field_level_09_d) \
    X(field_level_10) \
    X(field_level_10_d)

// The game service's list dialog on this platform: the note under an empty leaderboard.
#define XJ_TEXT_KEYS_SERVICE_SCREENS(X) \
    X(gc_no_scores)

// The same dialog: the title of each achievement, named after its id (achievementTitle).
#define XJ_TEXT_KEYS_GAME_SERVICE(X) \
    X(ach_3baskets) \
    X(ach_5baskets) \
    X(ach_10cleans) \
    X(ach_1000points) \
    X(ach_3000points) \
    X(ach_5000points) \
    X(ach_10000points) \
    X(ach_20000points) \
    X(ach_downbasket) \
    X(ach_rate) \
    X(ach_20yihaa) \
    X(ach_10games) \
    X(ach_50games) \
    X(ach_100games) \
    X(ach_firstWinOnline) \
    X(ach_firstWinVSComputer) \
    X(ach_win5) \
    X(ach_win10) \
    X(ach_win25) \
    X(ach_win100) \
    X(ach_win500) \
    X(ach_win1000) \
    X(ach_ChlSwish) \
    X(ach_ChlWeird) \
    X(ach_ChlHIM) \
    X(ach_ChlMasterL1) \
    X(ach_ChlMasterL2) \
    X(ach_ChlMasterL3) \
    X(ach_ChlMasterL4) \
    X(ach_ChlMasterL5) \
    X(ach_ChlMasterL6) \
    X(ach_ChlMasterL7) \
    X(ach_ChlMasterL8) \
    X(ach_ChlMasterL9) \
    X(ach_ChlMasterL10) \
    X(ach_ChlAsteroids)

#define XJ_TEXT_KEYS_ALL_SCREENS(S) \
    S(loading, LOADING) \
    S(main_menu, MAIN_MENU) \
    S(submenus, SUBMENUS) \
    S(feedback, FEEDBACK) \
    S(rating, RATING) \
    S(sign_in, SIGN_IN) \
    S(buttons, BUTTONS) \
    S(hud, HUD) \
    S(results, RESULTS) \
    S(versus, VERSUS) \
    S(online, ONLINE) \
    S(live_ranking, LIVE_RANKING) \
    S(profile, PROFILE) \
    S(tutorial, TUTORIAL) \
    S(font, FONT) \
    S(catalogue, CATALOGUE) \
    S(service_screens, SERVICE_SCREENS) \
    S(game_service, GAME_SERVICE)
// clang-format on

namespace XJTextKeys {

// The constants: a char array converts to the std::string that XJUtilities::localize takes.
#define XJ_TEXT_KEY_CONSTANT(key) inline constexpr char key[] = #key;
#define XJ_TEXT_KEY_SCREEN_CONSTANTS(screen, LIST) XJ_TEXT_KEYS_##LIST(XJ_TEXT_KEY_CONSTANT)
XJ_TEXT_KEYS_ALL_SCREENS(XJ_TEXT_KEY_SCREEN_CONSTANTS)
#undef XJ_TEXT_KEY_SCREEN_CONSTANTS
#undef XJ_TEXT_KEY_CONSTANT

// The keys of each screen, in list order.
namespace screens {
#define XJ_TEXT_KEY_ITEM(key) std::string_view{#key},
#define XJ_TEXT_KEY_SCREEN_ARRAY(screen, LIST) \
    inline constexpr std::string_view screen[] = {XJ_TEXT_KEYS_##LIST(XJ_TEXT_KEY_ITEM)};
XJ_TEXT_KEYS_ALL_SCREENS(XJ_TEXT_KEY_SCREEN_ARRAY)
#undef XJ_TEXT_KEY_SCREEN_ARRAY
#undef XJ_TEXT_KEY_ITEM
}  // namespace screens

struct Screen {
    std::string_view name;
    std::span<const std::string_view> keys;
};

// Every screen with its keys; a key belongs to one screen only.
inline constexpr Screen kScreens[] = {
#define XJ_TEXT_KEY_SCREEN_ENTRY(screen, LIST) Screen{#screen, screens::screen},
    XJ_TEXT_KEYS_ALL_SCREENS(XJ_TEXT_KEY_SCREEN_ENTRY)
#undef XJ_TEXT_KEY_SCREEN_ENTRY
};

// The twelve language files, "lang/" + code + ".json", each holding every key of the list.
inline constexpr std::array<std::string_view, 12> kLanguages = {"en", "ch", "fr", "it", "ge", "es",
                                                                "ru", "ja", "po", "tu", "ca", "id"};

// The files whose texts need the CJK font: they set ttf_chinese to "1".
inline constexpr std::array<std::string_view, 2> kCjkLanguages = {"ch", "ja"};

// Names of a catalogue entry's title and description.
inline std::string fieldTitle(std::string_view itemKey) { return "field_" + std::string(itemKey); }
inline std::string fieldDescription(std::string_view itemKey) { return fieldTitle(itemKey) + "_d"; }

// Title of an achievement of the game service by its id: "grp.xj3baskets" gives "ach_3baskets".
inline std::string achievementTitle(std::string_view id) {
    constexpr std::string_view prefix = "grp.xj";
    if (id.starts_with(prefix)) id.remove_prefix(prefix.size());
    return "ach_" + std::string(id);
}

}  // namespace XJTextKeys
