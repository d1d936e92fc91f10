# cmake -DPROGRAM=<program> -P check_core_links.cmake
# Fails when the program, or any library it loads, needs Qt's Gui, Widgets,
# Multimedia or OpenGL library.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "No program at '${PROGRAM}'")
endif()
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROGRAM}"
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)

set(libraries ${resolved} ${unresolved})
set(window_libraries)
set(core_found FALSE)
foreach(library IN LISTS libraries)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "Qt[0-9]*(Gui|Widgets|Multimedia|OpenGL)")
    list(APPEND window_libraries "${name}")
  elseif(name MATCHES "Qt[0-9]*Core")
    set(core_found TRUE)
  endif()
endforeach()

# Without Qt Core in the list the check would see nothing at all.
if(NOT core_found)
  message(FATAL_ERROR "Qt Core not among the libraries of ${PROGRAM}: ${libraries}")
endif()
if(window_libraries)
  message(FATAL_ERROR "The core links window libraries: ${window_libraries}")
endif()
list(LENGTH libraries count)
message(STATUS "${count} libraries, none of Gui, Widgets, Multimedia or OpenGL")
