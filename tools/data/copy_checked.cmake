# cmake -DSRC=... -DDST=... [-DSHA256=...] -P copy_checked.cmake
# Copies SRC to DST when SRC has the expected checksum; the copy appears under its name only
# when complete.
if(NOT EXISTS "${SRC}")
  message(FATAL_ERROR "${SRC} is missing: run scripts/setup")
endif()
if(SHA256)
  file(SHA256 "${SRC}" actual)
  if(NOT actual STREQUAL SHA256)
    message(FATAL_ERROR "${SRC} does not match its pinned checksum: delete it and run scripts/setup")
  endif()
endif()
get_filename_component(dir "${DST}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(COPY_FILE "${SRC}" "${DST}.tmp")
file(RENAME "${DST}.tmp" "${DST}")
