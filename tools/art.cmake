# Game art and sound, generated at build time from assets/:
#   assets/sheets/<sheet>/*.svg   -> res/hd/<sheet>.pvr.dkz + .webp + .plist (scale 2), res/sd/... (scale 1)
#   assets/pictures/<path>.svg     -> res/hd/<path> (scale 2) and res/sd/<path> (scale 1), <path>
#                                     ending in .png or .webp
#   assets/shared_pictures/<path>.svg -> res/<path> (scale 1), the same file for every device
#   assets/particles/<list>.txt    -> res/particles/<list>.plist (+ <list>.png unless embedded)
#   assets/sounds/<name>.txt       -> res/audio/<name>.mp3
# Each output depends only on its own sources and its generator, so the build redoes only what changed.
pkg_check_modules(DEP_CAIRO REQUIRED IMPORTED_TARGET cairo)
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)

set(DK_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
set(art_tools_dir ${CMAKE_CURRENT_SOURCE_DIR}/art)

# The sheets' textures go into the engine's container: its packing code is built in here too.
add_library(dk_art_common STATIC ${art_tools_dir}/PlistWriter.cpp ${art_tools_dir}/Raster.cpp
  ${art_tools_dir}/Contact.cpp ${PROJECT_SOURCE_DIR}/engine/core/base/ZipUtils.cpp)
target_include_directories(dk_art_common PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dk_art_common PUBLIC PkgConfig::DEP_RSVG PkgConfig::DEP_CAIRO PkgConfig::DEP_WEBP
  PkgConfig::DEP_ZSTD ZLIB::ZLIB)

add_executable(dk_sheet_pack ${art_tools_dir}/sheet_pack.cpp)
target_link_libraries(dk_sheet_pack PRIVATE dk_art_common)

add_executable(dk_picture ${art_tools_dir}/picture_write.cpp)
target_link_libraries(dk_picture PRIVATE dk_art_common)

add_executable(dk_contact ${art_tools_dir}/contact_write.cpp)
target_link_libraries(dk_contact PRIVATE dk_art_common)

add_executable(dk_particle_write ${art_tools_dir}/particle_write.cpp)
target_link_libraries(dk_particle_write PRIVATE dk_art_common ZLIB::ZLIB)

add_executable(dk_sound_synth ${art_tools_dir}/sound_synth.cpp)
target_include_directories(dk_sound_synth PRIVATE ${LAME_INCLUDE_DIR})
target_link_libraries(dk_sound_synth PRIVATE dk_art_common ${LAME_LIBRARY})

# The generators run at build time even in sanitizer builds; leaks of the SVG library would fail them.
# They are always optimised: their per-pixel loops over the high-resolution sheets would otherwise
# make a Debug (sanitizer) build spend most of its resource time there.
foreach(t dk_art_common dk_sheet_pack dk_picture dk_contact dk_particle_write dk_sound_synth)
  target_compile_options(${t} PRIVATE -O2)
  if(NOT t STREQUAL "dk_art_common")
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  endif()
endforeach()
set(art_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

set(art_outputs "")

# Contact sheets and previews for people to look at go beside the tests' pictures.
set(art_preview_dir ${CMAKE_BINARY_DIR}/test-output)

# Sprite sheets: one folder per sheet, each with its contact sheet.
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
  set(options --contact ${art_preview_dir}/${sheet}_contact.png)
  set(outs ${DK_RES_DIR}/hd/${sheet}.pvr.dkz ${DK_RES_DIR}/hd/${sheet}.webp ${DK_RES_DIR}/hd/${sheet}.plist
           ${DK_RES_DIR}/sd/${sheet}.pvr.dkz ${DK_RES_DIR}/sd/${sheet}.webp ${DK_RES_DIR}/sd/${sheet}.plist
           ${art_preview_dir}/${sheet}_contact.png)
  if(sheet STREQUAL "gameplay")
    list(APPEND options --preview ${art_preview_dir}/gameplay_sheet.png)
    list(APPEND outs ${art_preview_dir}/gameplay_sheet.png)
  endif()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${art_env} $<TARGET_FILE:dk_sheet_pack> ${options} ${sheet} ${DK_RES_DIR}/hd ${DK_RES_DIR}/sd ${frames}
    DEPENDS dk_sheet_pack ${frames}
    COMMENT "Packing sprite sheet ${sheet}"
    VERBATIM)
  list(APPEND art_outputs ${outs})
endforeach()

# Pictures outside the sheets: the path below assets/pictures/, less ".svg", is the path in res/.
file(GLOB_RECURSE picture_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/pictures/*.svg)
foreach(src IN LISTS picture_sources)
  file(RELATIVE_PATH rel ${DK_ASSETS_DIR}/pictures ${src})
  string(REGEX REPLACE "\\.svg$" "" rel "${rel}")
  set(outs ${DK_RES_DIR}/hd/${rel} ${DK_RES_DIR}/sd/${rel})
  add_custom_command(OUTPUT ${outs}
    COMMAND ${art_env} $<TARGET_FILE:dk_picture> ${src} ${outs}
    DEPENDS dk_picture ${src}
    COMMENT "Drawing picture ${rel}"
    VERBATIM)
  list(APPEND art_outputs ${outs})
endforeach()

# Pictures every device shows at the same point size (the game scales them by the content scale
# itself): one pixel per point, once, into res/<path>.
file(GLOB_RECURSE shared_picture_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/shared_pictures/*.svg)
foreach(src IN LISTS shared_picture_sources)
  file(RELATIVE_PATH rel ${DK_ASSETS_DIR}/shared_pictures ${src})
  string(REGEX REPLACE "\\.svg$" "" rel "${rel}")
  add_custom_command(OUTPUT ${DK_RES_DIR}/${rel}
    COMMAND ${art_env} $<TARGET_FILE:dk_picture> ${src} ${DK_RES_DIR}/${rel}
    DEPENDS dk_picture ${src}
    COMMENT "Drawing picture ${rel}"
    VERBATIM)
  list(APPEND art_outputs ${DK_RES_DIR}/${rel})
endforeach()

# Contact sheets of things a single sheet does not show side by side: the four backdrops at half
# size, and the birds' wing-beat frames in order (one row per flock).
file(GLOB backdrop_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/pictures/gp_backgrounds/*.svg)
file(GLOB bird0_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/sheets/classic_f/cf_birdAnim00_*.svg)
file(GLOB bird1_sources CONFIGURE_DEPENDS ${DK_ASSETS_DIR}/sheets/classic_f/cf_birdAnim01_*.svg)
list(SORT backdrop_sources)
list(SORT bird0_sources)
list(SORT bird1_sources)
foreach(entry "backdrops|750|375|2|backdrop_sources" "birds|150|110|10|bird0_sources,--,bird1_sources")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 out)
  list(GET parts 1 cell_w)
  list(GET parts 2 cell_h)
  list(GET parts 3 columns)
  list(GET parts 4 lists)
  string(REPLACE "," ";" lists "${lists}")
  set(sources "")
  set(deps "")
  foreach(l IN LISTS lists)
    if(l STREQUAL "--")
      list(APPEND sources --)
    else()
      list(APPEND sources ${${l}})
      list(APPEND deps ${${l}})
    endif()
  endforeach()
  if(NOT deps)
    continue()
  endif()
  add_custom_command(OUTPUT ${art_preview_dir}/${out}.png
    COMMAND ${art_env} $<TARGET_FILE:dk_contact> ${art_preview_dir}/${out}.png ${cell_w} ${cell_h} ${columns} ${sources}
    DEPENDS dk_contact ${deps}
    COMMENT "Contact sheet ${out}.png"
    VERBATIM)
  list(APPEND art_outputs ${art_preview_dir}/${out}.png)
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
