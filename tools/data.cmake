# Game data of res/: the catalogues, one field layout per catalogue entry (generated from its
# compact source), the physics shapes, the two fragment shaders and the fonts.
set(DK_DATA_SRC ${PROJECT_SOURCE_DIR}/assets)
set(data_outputs "")

# Plain files copied as they are.
foreach(rel fields/main_fields.json fields/main_challenges.json shapes/shapes.plist
            shaders/greyScale.fsh shaders/pwbgra.fsh)
  add_custom_command(OUTPUT ${DK_RES_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DK_DATA_SRC}/${rel} ${DK_RES_DIR}/${rel}
    DEPENDS ${DK_DATA_SRC}/${rel}
    COMMENT "res/${rel}" VERBATIM)
  list(APPEND data_outputs ${DK_RES_DIR}/${rel})
endforeach()

# Field layouts: the basket around the rim point is laid out by the generator.
# Obstacle polygons are checked with the game's own polygon check (Box2D headers only).
add_executable(dk_layoutgen ${CMAKE_CURRENT_SOURCE_DIR}/data/layoutgen.cpp
  ${PROJECT_SOURCE_DIR}/game/match/model/XJShapeCheck.cpp)
target_include_directories(dk_layoutgen PRIVATE ${PROJECT_SOURCE_DIR} ${RAPIDJSON_INCLUDE_DIR})
file(GLOB layout_sources CONFIGURE_DEPENDS ${DK_DATA_SRC}/fields/layouts/*.json)
foreach(src IN LISTS layout_sources)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${DK_RES_DIR}/fields/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DK_RES_DIR}/fields
    COMMAND dk_layoutgen ${src} ${DK_RES_DIR}/fields/${name}
    DEPENDS ${src} dk_layoutgen
    COMMENT "res/fields/${name}" VERBATIM)
  list(APPEND data_outputs ${DK_RES_DIR}/fields/${name})
endforeach()

# Fonts. Russo One is fetched by scripts/setup into a cache outside the build tree and copied
# only when it matches its pinned checksum; the CJK face is Debian's bold Noto collection.
# The same folder scripts/setup fills, worked out afresh at every configure (not cached, so a
# changed environment is followed).
if(DEFINED ENV{DUNKORA_FONT_CACHE} AND NOT "$ENV{DUNKORA_FONT_CACHE}" STREQUAL "")
  set(DK_FONT_CACHE "$ENV{DUNKORA_FONT_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(DK_FONT_CACHE "$ENV{XDG_CACHE_HOME}/dunkora-build/fonts")
else()
  set(DK_FONT_CACHE "$ENV{HOME}/.cache/dunkora-build/fonts")
endif()
if(NOT EXISTS "${DK_FONT_CACHE}/RussoOne-Regular.ttf")
  message(FATAL_ERROR "The display font is not in ${DK_FONT_CACHE}: run scripts/setup")
endif()
find_file(DK_NOTO_CJK_BOLD NotoSansCJK-Bold.ttc
  PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH)
if(NOT DK_NOTO_CJK_BOLD)
  message(FATAL_ERROR "NotoSansCJK-Bold.ttc not found: run scripts/setup (package fonts-noto-cjk)")
endif()
set(copy_checked ${CMAKE_CURRENT_SOURCE_DIR}/data/copy_checked.cmake)
foreach(entry
    "RussoOne-Regular.ttf|${DK_FONT_CACHE}/RussoOne-Regular.ttf|ba5a79c9a716c4c6cbf88539bbbcd6a60412d4e4b7b9362a252b575e80e6d87a"
    "RussoOne-OFL.txt|${DK_FONT_CACHE}/RussoOne-OFL.txt|3ac1301549523d9861fedca12871f24e575fbd26d520632fc00ba849b471d275"
    "NotoCJK-bold.otf|${DK_NOTO_CJK_BOLD}|")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 src)
  list(GET parts 2 sum)
  add_custom_command(OUTPUT ${DK_RES_DIR}/fonts/${name}
    COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DDST=${DK_RES_DIR}/fonts/${name} -DSHA256=${sum} -P ${copy_checked}
    DEPENDS ${src} ${copy_checked}
    COMMENT "res/fonts/${name}" VERBATIM)
  list(APPEND data_outputs ${DK_RES_DIR}/fonts/${name})
endforeach()

add_custom_target(game_data DEPENDS ${data_outputs})
add_dependencies(resources game_data)
