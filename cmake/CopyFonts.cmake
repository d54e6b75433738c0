# Fills DEST with the program's fonts. A font that is not installed is skipped: the program
# starts without it. With LINK set, each is a link to the system's file instead of a copy (an
# installed program shares the fonts of the font packages).
include(${CMAKE_CURRENT_LIST_DIR}/FontSources.cmake)
file(MAKE_DIRECTORY ${DEST})
foreach(pair IN LISTS RAVO_FONT_SOURCES)
  string(REPLACE "|" ";" fields "${pair}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  if(LINK)
    file(REMOVE "${DEST}/${name}")
    file(CREATE_LINK "${source}" "${DEST}/${name}" SYMBOLIC)
  elseif(EXISTS "${source}" AND NOT EXISTS "${DEST}/${name}")
    file(COPY_FILE "${source}" "${DEST}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
