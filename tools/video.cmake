# The main menu's background loop, res/common/video/background.mp4: drawn from the menu's still
# picture (the high-resolution one, so the drift's zoom stays sharp) by dk_video_frames and encoded by
# the ffmpeg tool. It is one file for both resolutions (the menu scales it to cover the screen), and it
# is made again only when the still, the drawing tool or the script changes.
set(video_tools_dir ${CMAKE_CURRENT_SOURCE_DIR}/art)

add_executable(dk_video_frames ${video_tools_dir}/video_frames.cpp)
target_link_libraries(dk_video_frames PRIVATE PkgConfig::DEP_CAIRO)
# Optimised even in sanitizer builds: it draws a couple of hundred frames.
target_compile_options(dk_video_frames PRIVATE -O2)
set_target_properties(dk_video_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# 8 seconds at 25 frames a second: the layer shows one frame every 0.04 s, so this plays at its own pace.
set(video_still ${DK_RES_DIR}/hd/common/video/bg.png)
set(video_out ${DK_RES_DIR}/common/video/background.mp4)
add_custom_command(OUTPUT ${video_out}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    ${video_tools_dir}/background_video.sh $<TARGET_FILE:dk_video_frames> ${DK_FFMPEG} ${video_still} ${video_out}
    960 480 25 8
  DEPENDS dk_video_frames ${video_tools_dir}/background_video.sh ${video_still}
  COMMENT "Encoding the menu's background video"
  VERBATIM)
add_custom_target(video_resources DEPENDS ${video_out})
add_dependencies(resources video_resources)
