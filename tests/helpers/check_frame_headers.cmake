# The frames' headers are spelled out in one file of the wire model, OWNER,
# and nowhere else in SOURCES (a folder): every other piece of the program
# takes them from there. Case does not matter; blanks between the bytes are
# allowed, and so are C byte lists.
set(header_pattern "[eE]1 ?[eE]2 ?[eE]3 ?[eE]4|91 ?92 ?93 ?94|0[xX][eE]1, ?0[xX][eE]2|0[xX]91, ?0[xX]92")
file(GLOB_RECURSE sources "${SOURCES}/*")
set(found_in_owner FALSE)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "${header_pattern}")
  if(NOT lines)
    continue()
  endif()
  if(source STREQUAL OWNER)
    set(found_in_owner TRUE)
  else()
    list(JOIN lines "\n  " shown)
    message(SEND_ERROR "${source} spells out a frame header:\n  ${shown}")
  endif()
endforeach()
if(NOT found_in_owner)
  message(FATAL_ERROR "${OWNER} defines no frame header any more")
endif()
