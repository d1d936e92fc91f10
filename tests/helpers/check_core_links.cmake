# cmake -DPROGRAM=<program> [-DQT_ALLOWED=Core|Sql|SerialPort] -P check_core_links.cmake
# Fails when the program, or any library it loads, needs Qt's Gui, Widgets,
# Multimedia or OpenGL library, or, with QT_ALLOWED, any Qt library but
# those named ("|" between them).
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "No program at '${PROGRAM}'")
endif()
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
string(REPLACE "|" ";" allowed "${QT_ALLOWED}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROGRAM}"
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)

set(libraries ${resolved} ${unresolved})
set(window_libraries)
set(other_qt_libraries)
set(core_found FALSE)
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "Qt[0-9]*(Gui|Widgets|Multimedia|OpenGL)")
    list(APPEND window_libraries "${name}")
  elseif(name MATCHES "Qt[0-9]*Core")
    set(core_found TRUE)
  endif()
  if(allowed AND name MATCHES "Qt[0-9]+([A-Za-z]+)")
    if(NOT CMAKE_MATCH_1 IN_LIST allowed)
      list(APPEND other_qt_libraries "${name}")
    endif()
  endif()
endforeach()

# Without Qt Core in the list the check would see nothing at all.
if(NOT core_found)
  message(FATAL_ERROR "Qt Core not among the libraries of ${PROGRAM}: ${libraries}")
endif()
if(window_libraries)
  message(FATAL_ERROR "${PROGRAM} links window libraries: ${window_libraries}")
endif()
if(other_qt_libraries)
  message(FATAL_ERROR "${PROGRAM} links Qt libraries beyond ${QT_ALLOWED}: ${other_qt_libraries}")
endif()
list(LENGTH libraries count)
message(STATUS "${count} libraries, none of Gui, Widgets, Multimedia or OpenGL")
