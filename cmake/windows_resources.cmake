# The Windows programs' icon and version information: the ICO is made at
# build time from the project's own drawing (resources/icon.png) with
# ImageMagick, the VERSIONINFO from the project's version, in Chinese and
# English blocks (packaging/windows/program.rc.in).
find_program(CARRIER_IMAGEMAGICK_CONVERT convert REQUIRED)
set(carrier_program_icon ${CMAKE_BINARY_DIR}/windows/carrier-config.ico)
add_custom_command(OUTPUT ${carrier_program_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
  COMMAND ${CARRIER_IMAGEMAGICK_CONVERT} ${CMAKE_SOURCE_DIR}/resources/icon.png
          -define icon:auto-resize=64,48,32,16 ${carrier_program_icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/icon.png
  COMMENT "Making the program icon (ICO)" VERBATIM)
add_custom_target(carrier_program_icon DEPENDS ${carrier_program_icon})

# carrier_windows_resources(<target> <English description> <Chinese description>)
function(carrier_windows_resources target description_en description_zh)
  set(CARRIER_RC_NAME ${target})
  set(CARRIER_RC_ICON ${carrier_program_icon})
  set(CARRIER_RC_DESCRIPTION_EN "${description_en}")
  set(CARRIER_RC_DESCRIPTION_ZH "${description_zh}")
  set(CARRIER_RC_MINOR 0)
  set(CARRIER_RC_PATCH 0)
  if(PROJECT_VERSION_MINOR)
    set(CARRIER_RC_MINOR ${PROJECT_VERSION_MINOR})
  endif()
  if(PROJECT_VERSION_PATCH)
    set(CARRIER_RC_PATCH ${PROJECT_VERSION_PATCH})
  endif()
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${carrier_program_icon})
  add_dependencies(${target} carrier_program_icon)
endfunction()
