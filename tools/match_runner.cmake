# The match tool: builds a match of the generated catalogue and prints what it consists of.
# It sits beside res/, like the game.
add_executable(match_runner
  ${CMAKE_CURRENT_SOURCE_DIR}/match_runner/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/match_runner/MatchSummary.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/match_runner/ResidentMemory.cpp)
target_link_libraries(match_runner PRIVATE dk_game)
set_target_properties(match_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(match_runner resources)
