# Game art and sound, generated at build time from assets/:
#   assets/sheets/<sheet>/*.svg   -> res/hd/<sheet>.webp + .plist (scale 2), res/sd/... (scale 1)
#   assets/particles/<list>.txt    -> res/particles/<list>.plist (+ <list>.png unless embedded)
#   assets/sounds/<name>.txt       -> res/audio/<name>.mp3
# Each output depends only on its own sources and its generator, so the build redoes only what changed.
pkg_check_modules(DEP_CAIRO REQUIRED IMPORTED_TARGET cairo)
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)

set(DK_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
set(art_tools_dir ${CMAKE_CURRENT_SOURCE_DIR}/art)

add_library(dk_art_common STATIC ${art_tools_dir}/PlistWriter.cpp ${art_tools_dir}/Raster.cpp)
target_include_directories(dk_art_common PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dk_art_common PUBLIC PkgConfig::DEP_RSVG PkgConfig::DEP_CAIRO)

add_executable(dk_sheet_pack ${art_tools_dir}/sheet_pack.cpp)
target_link_libraries(dk_sheet_pack PRIVATE dk_art_common PkgConfig::DEP_WEBP)

add_executable(dk_particle_write ${art_tools_dir}/particle_write.cpp)
target_link_libraries(dk_particle_write PRIVATE dk_art_common ZLIB::ZLIB)

add_executable(dk_sound_synth ${art_tools_dir}/sound_synth.cpp)
target_include_directories(dk_sound_synth PRIVATE ${LAME_INCLUDE_DIR})
target_link_libraries(dk_sound_synth PRIVATE dk_art_common ${LAME_LIBRARY})

# The generators run at build time even in sanitizer builds; leaks of the SVG library would fail them.
foreach(t dk_sheet_pack dk_particle_write dk_sound_synth)
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()
set(art_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

set(art_outputs "")

# Sprite sheets: one folder per sheet.
file(GLOB sheet_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/sheets/*)
foreach(dir IN LISTS sheet_dirs)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(sheet ${dir} NAME)
  file(GLOB frames CONFIGURE_DEPENDS ${dir}/*.svg)
  list(SORT frames)
  if(NOT frames)
    message(FATAL_ERROR "sprite sheet ${sheet} has no frame")
  endif()
  set(preview -)
  if(sheet STREQUAL "gameplay")
    set(preview ${CMAKE_BINARY_DIR}/test-output/gameplay_sheet.png)
  endif()
  set(outs ${DK_RES_DIR}/hd/${sheet}.webp ${DK_RES_DIR}/hd/${sheet}.plist
           ${DK_RES_DIR}/sd/${sheet}.webp ${DK_RES_DIR}/sd/${sheet}.plist)
  if(NOT preview STREQUAL "-")
    list(APPEND outs ${preview})
  endif()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${art_env} $<TARGET_FILE:dk_sheet_pack> ${sheet} ${DK_RES_DIR}/hd ${DK_RES_DIR}/sd ${preview} ${frames}
    DEPENDS dk_sheet_pack ${frames}
    COMMENT "Packing sprite sheet ${sheet}"
    VERBATIM)
  list(APPEND art_outputs ${outs})
endforeach()

# Particle lists.
file(GLOB particle_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/particles/*.txt)
foreach(src IN LISTS particle_sources)
  get_filename_component(list_name ${src} NAME_WE)
  # The texture named inside the list is a dependency too: re-read the list when it changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  file(STRINGS ${src} texture_line REGEX "^texture[ \t]+")
  string(REGEX REPLACE "^texture[ \t]+([^ \t#]+).*" "\\1" texture_file "${texture_line}")
  file(STRINGS ${src} embed_line REGEX "^embed[ \t]+yes")
  set(outs ${DK_RES_DIR}/particles/${list_name}.plist)
  if(NOT embed_line)
    list(APPEND outs ${DK_RES_DIR}/particles/${list_name}.png)
  endif()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${art_env} $<TARGET_FILE:dk_particle_write> ${src} ${DK_RES_DIR}/particles
    DEPENDS dk_particle_write ${src} ${DK_ASSETS_DIR}/particles/${texture_file}
    COMMENT "Writing particle list ${list_name}"
    VERBATIM)
  list(APPEND art_outputs ${outs})
endforeach()

# Sounds.
file(GLOB sound_recipes CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/sounds/*.txt)
foreach(src IN LISTS sound_recipes)
  get_filename_component(sound ${src} NAME_WE)
  set(out ${DK_RES_DIR}/audio/${sound}.mp3)
  add_custom_command(OUTPUT ${out}
    COMMAND ${art_env} $<TARGET_FILE:dk_sound_synth> ${src} ${out}
    DEPENDS dk_sound_synth ${src}
    COMMENT "Synthesising sound ${sound}"
    VERBATIM)
  list(APPEND art_outputs ${out})
endforeach()

add_custom_target(art_resources DEPENDS ${art_outputs})
add_dependencies(resources art_resources)
