# SPDX-License-Identifier: LGPL-2.1-or-later
# Tests of quilvane.dll as a Windows host loads it, run under Wine.
set(QUILVANE_DLL_DEFINITIONS
  QUILVANE_DLL="Z:$<TARGET_FILE:quilvane>"
  QUILVANE_DEF="Z:${PROJECT_SOURCE_DIR}/src/quilvane.def"
  QUILVANE_HEADER="Z:${PROJECT_SOURCE_DIR}/include/quilvane.h")

# Links nothing of the library's code: everything goes through the DLL.
function(quilvane_dll_test name)
  add_executable(${name} ${ARGN} support/started_marker_windows.cpp)
  target_include_directories(${name} PRIVATE library support)
  target_link_libraries(${name} PRIVATE vprinter GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${QUILVANE_DLL_DEFINITIONS})
  quilvane_warnings(${name})
  add_dependencies(${name} quilvane)
endfunction()

quilvane_dll_test(dll_tests
  library/export_table_windows_test.cpp
  library/dll_nfce_windows_test.cpp
  library/dll_sat_windows_test.cpp
  library/dll_printers_windows_test.cpp
  library/dll_confirm_windows_test.cpp
  library/dll_tcp_host_windows_test.cpp)
target_compile_definitions(dll_tests PRIVATE
  QUILVANE_SAT_GOLDEN="Z:${PROJECT_SOURCE_DIR}/tests/sat/golden"
  QUILVANE_NFCE_EXAMPLES="Z:${PROJECT_SOURCE_DIR}/examples/nfce"
  QUILVANE_NFCE_GOLDEN="Z:${PROJECT_SOURCE_DIR}/tests/nfce/golden")
gtest_discover_tests(dll_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 90)

# The module definition, the header and the built DLL agree, and the DLL
# needs nothing beyond the system's own DLLs.
add_test(NAME dll_exports_and_imports_windows
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:quilvane> -DDEF=${PROJECT_SOURCE_DIR}/src/quilvane.def
          -DOBJDUMP=${CMAKE_OBJDUMP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_dll_windows.cmake)

# COM port end to end: needs the Linux build's virtual printer, on a
# pseudo-terminal that a COM port of the Wine prefix links to.
set(QUILVANE_HOST_VPRINTER "" CACHE FILEPATH
    "The Linux build's quilvane-vprinter, for the COM port tests under Wine")
if(QUILVANE_HOST_VPRINTER)
  set(record ${CMAKE_CURRENT_BINARY_DIR}/com7-received.bin)
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix)
  quilvane_dll_test(dll_com_tests library/dll_com_host_windows_test.cpp)
  target_compile_definitions(dll_com_tests PRIVATE
    QUILVANE_COM_PORT="COM7" QUILVANE_COM_RECORD="Z:${record}")
  gtest_discover_tests(dll_com_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 90 FIXTURES_REQUIRED wine_com_printer RESOURCE_LOCK wine_com7)
  add_test(NAME wine_com_printer_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/com_printer.sh start
            ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${prefix} com7
            ${QUILVANE_HOST_VPRINTER} ${record})
  add_test(NAME wine_com_printer_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/com_printer.sh stop ${record})
  set_tests_properties(wine_com_printer_start PROPERTIES FIXTURES_SETUP wine_com_printer)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # It makes the prefix with cmd.exe, which does not tell the architecture.
    set_tests_properties(wine_com_printer_start PROPERTIES ENVIRONMENT QUILVANE_WINEARCH=win64)
  endif()
  set_tests_properties(wine_com_printer_stop PROPERTIES FIXTURES_CLEANUP wine_com_printer)
  # A printer queue, RAW:<queue>, through Wine's spooler to a private cupsd
  # (127.0.7.20).
  if(EXISTS /usr/sbin/cupsd AND TARGET quilvane_cli)
    add_test(NAME wine_cups_printer_queue
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/cups_queue.sh
              ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix-cups
              $<TARGET_FILE:quilvane_cli>
              ${QUILVANE_HOST_VPRINTER} 127.0.7.20 Z:${CMAKE_CURRENT_SOURCE_DIR}/sat/golden/sale.xml)
    set_tests_properties(wine_cups_printer_queue PROPERTIES TIMEOUT 240)
  endif()
else()
  message(STATUS "QUILVANE_HOST_VPRINTER not set: no COM port tests under Wine")
endif()

# The port list, quilvane.exe ports: the ports of the registry of a prefix
# of its own and the queues of a private cupsd through Wine's spooler (their
# devices, 127.0.19.3 and 127.0.19.4, are never connected to).
if(EXISTS /usr/sbin/cupsd AND TARGET quilvane_cli)
  add_test(NAME wine_port_list
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/port_list.sh
            ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix-ports
            $<TARGET_FILE:quilvane_cli> 127.0.19.3 127.0.19.4)
  set_tests_properties(wine_port_list PROPERTIES TIMEOUT 240)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # It makes the prefix with reg.exe, which does not tell the architecture.
    set_tests_properties(wine_port_list PROPERTIES ENVIRONMENT QUILVANE_WINEARCH=win64)
  endif()
endif()

# quilvane.exe run as a program, printing through quilvane.dll to printers on
# loopback addresses of its own (127.0.2.x).
add_executable(cli_windows_tests cli/cli_windows_test.cpp cli/cli_printer.cpp cli/run_cli_windows.cpp
  support/started_marker_windows.cpp)
target_include_directories(cli_windows_tests PRIVATE cli support)
find_package(tinyxml2 CONFIG REQUIRED)  # the documents' QR texts
target_link_libraries(cli_windows_tests PRIVATE vprinter tinyxml2::tinyxml2 GTest::gtest_main)
target_compile_definitions(cli_windows_tests PRIVATE
  # The pictures, by their Linux path: zbarimg reads them back.
  QUILVANE_PNG_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/cli-png"
  QUILVANE_CLI="Z:$<TARGET_FILE:quilvane_cli>"
  QUILVANE_DLL="Z:$<TARGET_FILE:quilvane>"
  QUILVANE_EXAMPLES="Z:${PROJECT_SOURCE_DIR}/examples")
quilvane_warnings(cli_windows_tests)
add_dependencies(cli_windows_tests quilvane_cli quilvane)
gtest_discover_tests(cli_windows_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 90)

# The Wine launcher's own rule for launches that never started; once, with
# the 32-bit build (it runs no Wine).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_test(NAME wine_run_launches_again_only_what_never_started
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/wine_run_test.sh ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
endif()
