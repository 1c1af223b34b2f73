# Generator of the statistics glyph sheet that the engine carries built in. It is not run by the
# build: `cmake --build build --target regenerate_stats_digits` rewrites engine/core/StatsDigitsImage.cpp.
add_executable(gen_stats_digits ${CMAKE_CURRENT_LIST_DIR}/stats_digits/StatsDigitsGen.cpp)
target_link_libraries(gen_stats_digits PRIVATE PNG::PNG)
add_custom_target(regenerate_stats_digits
  COMMAND gen_stats_digits ${PROJECT_SOURCE_DIR}/engine/core/StatsDigitsImage.cpp
  DEPENDS gen_stats_digits
  COMMENT "Regenerating the statistics glyph sheet")
