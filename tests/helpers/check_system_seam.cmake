# The core asks which system it runs on in one place: the seam's files
# (SEAM, a folder) and the serial device's choice of port class (DEVICE).
# Any other file of CORE (a folder) naming a system's macro fails.
set(system_pattern "Q_OS_[A-Z]|_WIN32|__linux|__unix|__APPLE__")
file(GLOB_RECURSE sources "${CORE}/*")
set(seam_asks FALSE)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "${system_pattern}")
  if(NOT lines)
    continue()
  endif()
  if(source STREQUAL DEVICE)
    set(seam_asks TRUE)
  elseif(NOT source MATCHES "^${SEAM}/")
    list(JOIN lines "\n  " shown)
    message(SEND_ERROR "${source} asks which system it runs on; the seam (${SEAM}) answers that:\n  ${shown}")
  endif()
endforeach()
# Without the device's choice found the check would pass on a wrong path.
if(NOT seam_asks)
  message(FATAL_ERROR "${DEVICE} chooses no port class by system any more")
endif()
