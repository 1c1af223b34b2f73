# The language files: assets/lang/<code>.json copied into res/lang/, and the review tool that
# prints one key across them (lang_review KEY [FOLDER]).
file(GLOB lang_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/lang/*.json)
set(lang_outputs "")
foreach(src IN LISTS lang_sources)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${DK_RES_DIR}/lang/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${DK_RES_DIR}/lang/${name}
    DEPENDS ${src}
    COMMENT "res/lang/${name}" VERBATIM)
  list(APPEND lang_outputs ${DK_RES_DIR}/lang/${name})
endforeach()
add_custom_target(lang_files DEPENDS ${lang_outputs})
add_dependencies(resources lang_files)

add_executable(lang_review ${CMAKE_CURRENT_LIST_DIR}/lang/lang_review.cpp)
target_include_directories(lang_review PRIVATE ${PROJECT_SOURCE_DIR} ${RAPIDJSON_INCLUDE_DIR})
target_compile_definitions(lang_review PRIVATE DK_LANG_SOURCE_DIR="${PROJECT_SOURCE_DIR}/assets/lang")
set_target_properties(lang_review PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
