# SPDX-License-Identifier: LGPL-2.1-or-later
# Tests of the Linux shared library as a host loads it.

# Loads the shared library itself, so it links nothing of the library's code.
add_executable(library_tests library/shared_library_linux_test.cpp)
target_link_libraries(library_tests PRIVATE vprinter GTest::gtest_main ${CMAKE_DL_LIBS})
target_include_directories(library_tests PRIVATE support)
quilvane_warnings(library_tests)
gtest_discover_tests(library_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
target_compile_definitions(library_tests PRIVATE
  QUILVANE_SHARED_LIBRARY="$<TARGET_FILE:quilvane>")
add_dependencies(library_tests quilvane)

# Only the two function families leave the shared library (a check without
# threads: not in the ThreadSanitizer build).
if(NOT QUILVANE_SANITIZE_THREAD)
  add_test(NAME exported_symbols_linux
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:quilvane>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_exports_linux.cmake)
endif()

# The command-line host run as a program against printers on loopback
# addresses of its own (127.0.2.x).
add_library(quilvane_partial SHARED cli/partial_library.c)
target_include_directories(quilvane_partial PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(quilvane_partial PRIVATE QUILVANE_BUILDING)
quilvane_warnings(quilvane_partial)

add_executable(cli_tests cli/cli_linux_test.cpp cli/cli_checks_linux_test.cpp cli/cli_printer.cpp
  cli/examples_linux_test.cpp cli/png_linux_test.cpp vprinter/vprinter_support.cpp
  cli/cli_confirm_linux_test.cpp confirm/scripted_printer.cpp)
find_package(tinyxml2 CONFIG REQUIRED)
target_link_libraries(cli_tests PRIVATE vprinter test_child_process tinyxml2::tinyxml2 GTest::gtest_main
  ${CMAKE_DL_LIBS})
target_include_directories(cli_tests PRIVATE support vprinter confirm)
quilvane_warnings(cli_tests)
target_compile_definitions(cli_tests PRIVATE
  QUILVANE_CLI="$<TARGET_FILE:quilvane_cli>"
  QUILVANE_SHARED_LIBRARY="$<TARGET_FILE:quilvane>"
  QUILVANE_PARTIAL_LIBRARY="$<TARGET_FILE:quilvane_partial>"
  QUILVANE_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  QUILVANE_SAT_FIXTURES="${PROJECT_SOURCE_DIR}/tests/sat/golden")
add_dependencies(cli_tests quilvane_cli quilvane quilvane_partial)
quilvane_discovery_filter(filter cli_tests)
gtest_discover_tests(cli_tests DISCOVERY_TIMEOUT 30 ${filter} PROPERTIES TIMEOUT 60)

# quilvane ports, with a build whose port list the test sets.
add_library(quilvane_port_list SHARED cli/port_list_library.c)
target_include_directories(quilvane_port_list PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(quilvane_port_list PRIVATE QUILVANE_BUILDING)
quilvane_warnings(quilvane_port_list)
target_sources(cli_tests PRIVATE cli/ports_linux_test.cpp)
target_compile_definitions(cli_tests PRIVATE
  QUILVANE_PORT_LIST_LIBRARY="$<TARGET_FILE:quilvane_port_list>")
add_dependencies(cli_tests quilvane_port_list)
