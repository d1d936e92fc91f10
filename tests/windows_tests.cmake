# The tests of the Windows build, run under Wine by CTest (the toolchain sets
# CMAKE_CROSSCOMPILING_EMULATOR): those of the core that need no
# pseudo-terminal, no signals and no second user. The serial port itself is
# tested end to end by scripts/test-windows.sh, against the simulated module
# on the Linux side.
add_library(test_support_core STATIC
  support/random_text.cpp support/random_text.h
  support/recording_platform.cpp support/recording_platform.h
  support/resident_memory.cpp support/resident_memory.h
  support/test_seed.cpp support/test_seed.h
  support/wait_for.cpp support/wait_for.h
)
target_include_directories(test_support_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support_core PUBLIC carrier_core Qt6::Test)

# Wine passes no QT_* variable to a Windows program: each is given again with
# the prefix WINE. QtTest writes to the debugger's channel unless told to use
# stderr; the Qt DLLs are found in the Qt tree.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin "${qt_core_dll}" DIRECTORY)
set(windows_test_environment
  "QT_QPA_PLATFORM=offscreen;WINEQT_QPA_PLATFORM=offscreen;WINEQT_FORCE_STDERR_LOGGING=1"
  "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPATH=Z:${qt_bin}")

function(carrier_windows_test name)
  test_source(${name} source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${windows_test_environment}" TIMEOUT 300)
endfunction()

foreach(name test_code_tables test_hex_text test_module_file_mapping test_number_reading
             test_parameter_options test_profile_store_regressions test_reply_reception
             test_baud_search test_module_file_entries test_module_frames test_station_setup test_records_csv
             test_profile_encoding)
  carrier_windows_test(${name} test_support_core)
endforeach()

# The station's default records folder under %ProgramData%, writable by Users.
carrier_windows_test(test_machine_data_folder test_support_core)

# Window pieces without a whole window.
foreach(name test_cached_group_box test_chinese_glyphs test_tone test_write_check)
  carrier_windows_test(${name} test_support_core carrier_gui)
endforeach()

# The whole window reading a module on COM1: needs the simulated module behind
# COM1, which scripts/test-windows.sh sets up, so it is no CTest test.
add_library(test_support_window STATIC support/window_controls.cpp support/window_controls.h)
target_link_libraries(test_support_window PUBLIC test_support_core carrier_gui)
add_executable(test_window_under_wine windows/test_window_under_wine.cpp)
target_link_libraries(test_window_under_wine PRIVATE test_support_window)
