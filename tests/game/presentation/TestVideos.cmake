# Short clips for the video tests, made once by the ffmpeg tool into test-videos/ of the build:
#   count.mp4       96 x 32, 30 frames a second, 60 frames; six grey bands, 16 pixels wide each, spell
#                   the frame's number in binary (band k white when bit k is set); a keyframe every 15
#   odd_width.mp4   101 x 37 (rows the decoder pads): red left of x = 50, blue from there, a white
#                   stripe over x = 25..27, in full-resolution colour (4:4:4) so the edges stay sharp
#   count.mkv       count.mp4's frames in another container
#   audio_only.mp4  half a second of sound, no video track
#   too_large.mp4   4098 x 16, wider than the reader takes
set(DK_TEST_VIDEO_DIR ${CMAKE_BINARY_DIR}/test-videos)
file(MAKE_DIRECTORY ${DK_TEST_VIDEO_DIR})
set(video_ff ${DK_FFMPEG} -nostdin -hide_banner -loglevel error -y)
set(count_bands "if(mod(floor(N/pow(2,floor(X/16))),2),255,0)")
add_custom_command(OUTPUT ${DK_TEST_VIDEO_DIR}/count.mp4
  COMMAND ${video_ff} -f lavfi -i "color=c=black:s=96x32:r=30:d=2,format=gray,geq=lum='${count_bands}'"
    -c:v libx264 -qp 0 -pix_fmt yuv420p -g 15 -threads 1 -movflags +faststart ${DK_TEST_VIDEO_DIR}/count.mp4
  COMMENT "Test clip count.mp4" VERBATIM)
add_custom_command(OUTPUT ${DK_TEST_VIDEO_DIR}/count.mkv
  COMMAND ${video_ff} -i ${DK_TEST_VIDEO_DIR}/count.mp4 -c copy ${DK_TEST_VIDEO_DIR}/count.mkv
  DEPENDS ${DK_TEST_VIDEO_DIR}/count.mp4
  COMMENT "Test clip count.mkv" VERBATIM)
add_custom_command(OUTPUT ${DK_TEST_VIDEO_DIR}/odd_width.mp4
  COMMAND ${video_ff} -f lavfi
    -i "color=c=red:s=101x37:r=30:d=0.5,format=yuv444p,drawbox=x=50:y=0:w=51:h=37:color=blue:t=fill,drawbox=x=25:y=0:w=3:h=37:color=white:t=fill"
    -c:v libx264 -qp 0 -threads 1 ${DK_TEST_VIDEO_DIR}/odd_width.mp4
  COMMENT "Test clip odd_width.mp4" VERBATIM)
add_custom_command(OUTPUT ${DK_TEST_VIDEO_DIR}/audio_only.mp4
  COMMAND ${video_ff} -f lavfi -i "sine=frequency=440:duration=0.5" -c:a aac ${DK_TEST_VIDEO_DIR}/audio_only.mp4
  COMMENT "Test clip audio_only.mp4" VERBATIM)
add_custom_command(OUTPUT ${DK_TEST_VIDEO_DIR}/too_large.mp4
  COMMAND ${video_ff} -f lavfi -i "color=c=gray:s=4098x16:r=30:d=0.1" -c:v libx264 -pix_fmt yuv420p -threads 1
    ${DK_TEST_VIDEO_DIR}/too_large.mp4
  COMMENT "Test clip too_large.mp4" VERBATIM)
add_custom_target(test_videos DEPENDS ${DK_TEST_VIDEO_DIR}/count.mp4 ${DK_TEST_VIDEO_DIR}/count.mkv
  ${DK_TEST_VIDEO_DIR}/odd_width.mp4 ${DK_TEST_VIDEO_DIR}/audio_only.mp4 ${DK_TEST_VIDEO_DIR}/too_large.mp4)
foreach(exe test_game_presentation_linux test_game_presentation_gl)
  if(TARGET ${exe})
    add_dependencies(${exe} test_videos)
  endif()
endforeach()
