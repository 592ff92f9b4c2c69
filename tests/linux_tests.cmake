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

# Only the two function families leave the shared library.
add_test(NAME exported_symbols_linux
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:quilvane>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_exports_linux.cmake)
