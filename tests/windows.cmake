# The tests that run as Windows programs (under wine when cross-built). GoogleTest comes from the
# system's source, built with the same compiler. Each test program is one ctest entry: a wine
# start costs more than a whole program's cases.
if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# Protocol code and the exchanges against tables and a scripted port; the file tests that need
# POSIX (*_posix_test.cpp) are left out by the platform rule.
tarvel_folder_sources(unit_sources ${CMAKE_CURRENT_SOURCE_DIR}/unit)
add_executable(tarvel_unit_tests ${unit_sources})
target_include_directories(tarvel_unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvel_unit_tests PRIVATE tarvel_exchanges tarvel_link tarvel_queries
                                                tarvel_printing GTest::gtest_main)
add_test(NAME windows_unit COMMAND tarvel_unit_tests)
set_tests_properties(windows_unit PROPERTIES LABELS windows)

# What only Windows has: the stop signal's event, port names, the sample file's Win32 calls, the
# settings in the registry.
tarvel_folder_sources(windows_sources ${CMAKE_CURRENT_SOURCE_DIR}/windows)
if(windows_sources)
  add_executable(tarvel_windows_tests ${windows_sources})
  target_include_directories(tarvel_windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tarvel_windows_tests PRIVATE tarvel_exchanges tarvel_settings
                        GTest::gtest_main)
  add_test(NAME windows_platform COMMAND tarvel_windows_tests)
  set_tests_properties(windows_platform PROPERTIES LABELS windows)
endif()

# GCC 12 warns falsely about a string insert at -O2 and above (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tarvel_unit_tests PRIVATE -Wno-restrict)
endif()

# The Win32 serial port and the exchanges against tarvel-sim, which is a Linux program: given
# by the host build (scripts/test-windows), it answers on pseudo-terminals mapped as COM ports.
set(TARVEL_HOST_SIM "" CACHE FILEPATH "tarvel-sim built for the machine that runs wine")
file(GLOB wine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wine/*.cpp)
add_executable(tarvel_wine_port_tests ${wine_sources})
target_include_directories(tarvel_wine_port_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvel_wine_port_tests PRIVATE tarvel_exchanges GTest::gtest_main)
if(CMAKE_CROSSCOMPILING AND TARVEL_HOST_SIM)
  add_test(NAME windows_sim_port
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/with_sims.sh ${TARVEL_HOST_SIM}
                   ${TARVEL_COM_LINKS} -- ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:tarvel_wine_port_tests>)
  set_tests_properties(windows_sim_port PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_com_ports
                                                    LABELS windows)
endif()

# The window (win/) in the test's own process, driven by messages, against tarvel-sim on the
# prefix's COM ports; in the Russian locale's code pages, on a display of its own when the
# machine has Xvfb (wine needs one to make windows).
if(TARGET tarvel_win)
  file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32_window/*.cpp)
  add_executable(tarvel_win32_window_tests ${window_sources})
  target_include_directories(tarvel_win32_window_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tarvel_win32_window_tests PRIVATE tarvel_win GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING AND TARVEL_HOST_SIM)
    add_test(NAME windows_window
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32_window/on_display.sh ${CMAKE_BINARY_DIR}/locale
                     ${CMAKE_CURRENT_SOURCE_DIR}/wine/with_sims.sh ${TARVEL_HOST_SIM}
                     ${TARVEL_COM_LINKS} -- ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:tarvel_win32_window_tests>)
    set_tests_properties(windows_window PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_com_ports
                                                    LABELS windows)
    # The real tarvel-print.exe, found by its caption and driven with the keyboard; its
    # screenshots go to test-output/ for a person to look at.
    add_test(NAME windows_window_keyboard
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32_window/on_display.sh ${CMAKE_BINARY_DIR}/locale
                     ${CMAKE_CURRENT_SOURCE_DIR}/wine/with_sims.sh ${TARVEL_HOST_SIM}
                     ${TARVEL_COM_LINKS} --
                     ${CMAKE_CURRENT_SOURCE_DIR}/win32_window/exe_keyboard.sh
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tarvel-print>
                     ${CMAKE_BINARY_DIR}/test-output)
    set_tests_properties(windows_window_keyboard PROPERTIES TIMEOUT 300
                         RESOURCE_LOCK wine_com_ports LABELS windows)
  endif()
endif()

# tarvel-cli.exe against tarvel-sim, command by command beside the Linux tarvel-cli.
set(TARVEL_HOST_CLI "" CACHE FILEPATH "tarvel-cli built for the machine that runs wine")
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli AND TARVEL_HOST_SIM AND TARVEL_HOST_CLI)
  add_test(NAME windows_cli_end_to_end
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cli_end_to_end.sh
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tarvel-cli> ${TARVEL_HOST_CLI}
                   ${TARVEL_HOST_SIM} ${TARVEL_COM_LINKS})
  set_tests_properties(windows_cli_end_to_end PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_com_ports
                                                          LABELS windows)
endif()

# tarvel-cli.exe's network ports (Winsock) against ser2net on loopback in front of tarvel-sim.
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli AND TARVEL_HOST_SIM)
  add_test(NAME windows_cli_network
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cli_network.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:tarvel-cli> ${TARVEL_HOST_SIM})
  set_tests_properties(windows_cli_network PROPERTIES TIMEOUT 300 LABELS windows)
endif()

# tarvel-cli.exe on COM10 and above, the registry's list of serial ports, Cyrillic COM names.
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli AND TARVEL_HOST_SIM)
  add_test(NAME windows_cli_ports
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cli_ports.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:tarvel-cli> ${TARVEL_HOST_SIM} ${TARVEL_COM_LINKS})
  set_tests_properties(windows_cli_ports PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_com_ports
                                                     LABELS windows)
endif()

# tarvel-cli.exe's help (/?) and its registry values named in its refusals.
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli)
  add_test(NAME windows_cli_help
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cli_windows_help.sh
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tarvel-cli>)
  set_tests_properties(windows_cli_help PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_com_ports
                                                    LABELS windows)
endif()

# tarvel-cli.exe in a Russian locale, on files and a console with Cyrillic names and texts. The
# probe sets the console's code pages, runs the tool and reads them back.
add_executable(tarvel_console_probe ${CMAKE_CURRENT_SOURCE_DIR}/wine/console_probe/main.cpp)
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli AND TARVEL_HOST_SIM)
  add_test(NAME windows_cli_russian
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cli_russian.sh
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tarvel-cli> ${TARVEL_HOST_SIM}
                   ${TARVEL_COM_LINKS} ${CMAKE_BINARY_DIR}/locale
                   $<TARGET_FILE:tarvel_console_probe>)
  set_tests_properties(windows_cli_russian PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_com_ports)
endif()

# The release archive of scripts/package-windows.
if(CMAKE_CROSSCOMPILING AND TARGET tarvel-cli)
  add_test(NAME windows_package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/package_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR})
endif()
