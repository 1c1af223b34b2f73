# A bitmap font and a character map drawn from Russo One, for the engine's bitmap-font tests. No game
# screen uses them: they go to test-fixtures/, not res/.
add_executable(dk_bitmap_font_write ${CMAKE_CURRENT_LIST_DIR}/bitmap_fonts/bitmap_font_write.cpp)
target_link_libraries(dk_bitmap_font_write PRIVATE PkgConfig::DEP_FONT PNG::PNG)
target_compile_options(dk_bitmap_font_write PRIVATE -O2)
set_target_properties(dk_bitmap_font_write PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(DK_BITMAP_FONT_DIR ${CMAKE_BINARY_DIR}/test-fixtures/bitmap-fonts)
set(bitmap_font_outputs ${DK_BITMAP_FONT_DIR}/russo.png ${DK_BITMAP_FONT_DIR}/russo.fnt
  ${DK_BITMAP_FONT_DIR}/russo-binary.fnt ${DK_BITMAP_FONT_DIR}/digits.png ${DK_BITMAP_FONT_DIR}/digits.plist)
add_custom_command(OUTPUT ${bitmap_font_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DK_BITMAP_FONT_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:dk_bitmap_font_write> ${DK_RES_DIR}/fonts/RussoOne-Regular.ttf ${DK_BITMAP_FONT_DIR}
  DEPENDS dk_bitmap_font_write ${DK_RES_DIR}/fonts/RussoOne-Regular.ttf
  COMMENT "test-fixtures/bitmap-fonts" VERBATIM)
add_custom_target(bitmap_font_fixtures ALL DEPENDS ${bitmap_font_outputs})
