# The substitute opponents: handles generated from the word lists and name rules in
# tools/substitutes, compiled into the game library as its table of names, with one picture per
# handle in res/locale/<handle>.dat and a contact sheet beside the tests' pictures. Nothing runs
# again unless the generator or one of its lists changes.
set(substitutes_dir ${CMAKE_CURRENT_SOURCE_DIR}/substitutes)
add_executable(dk_substitutes ${substitutes_dir}/substitutes_write.cpp ${substitutes_dir}/Handles.cpp
  ${substitutes_dir}/Avatar.cpp)
target_link_libraries(dk_substitutes PRIVATE dk_art_common JPEG::JPEG)
target_compile_options(dk_substitutes PRIVATE -O2)
set_target_properties(dk_substitutes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(substitutes_inputs ${substitutes_dir}/words.txt ${substitutes_dir}/blocklist.txt ${substitutes_dir}/reserved.txt)
set(substitutes_source ${CMAKE_BINARY_DIR}/generated/game/FakeOpponentNames.cpp)
set(substitutes_stamp ${CMAKE_BINARY_DIR}/generated/substitutes.stamp)
# The source is rewritten only when the table changes (a byproduct, so Ninja sees that).
add_custom_command(OUTPUT ${substitutes_stamp}
  BYPRODUCTS ${substitutes_source}
  COMMAND ${art_env} $<TARGET_FILE:dk_substitutes> ${substitutes_dir}
    --source ${substitutes_source} --pictures ${DK_RES_DIR}/locale
    --contact ${art_preview_dir}/substitutes_contact.png
  COMMAND ${CMAKE_COMMAND} -E touch ${substitutes_stamp}
  DEPENDS dk_substitutes ${substitutes_inputs}
  COMMENT "Generating the substitute opponents' names and pictures"
  VERBATIM)
add_custom_target(substitutes DEPENDS ${substitutes_stamp})
add_dependencies(resources substitutes)

target_sources(dk_game PRIVATE ${substitutes_source})
add_dependencies(dk_game substitutes)
