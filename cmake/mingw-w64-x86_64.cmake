# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: the mingw Qt's DLLs need their libstdc++). The Qt for mingw comes
# through CMAKE_PREFIX_PATH; the host's Qt (moc, rcc, lrelease) through
# QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# Programs (the host's tools) from the host; libraries, headers and CMake
# packages only from the target's root and CMAKE_PREFIX_PATH, so the Linux
# Qt in /usr is never taken by mistake.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt (same version as the target Qt)")
endif()

# Tests run under Wine (64-bit only here).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(CARRIER_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(CARRIER_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CARRIER_WINE64})
  endif()
endif()
