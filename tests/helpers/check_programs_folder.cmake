# Every program of the project lands in one folder, FOLDER, where the README
# and the scripts look for it. PROGRAMS: the programs' files, separated by "|".
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  get_filename_component(folder "${program}" DIRECTORY)
  if(NOT folder STREQUAL FOLDER)
    message(FATAL_ERROR "${program} is not in ${FOLDER}")
  endif()
endforeach()
