# SPDX-License-Identifier: LGPL-2.1-or-later
# The Python, C# and Free Pascal bindings, each printing through the built
# libquilvane.so to the virtual printer on a loopback address of its own.
set(QUILVANE_BINDINGS_OUT ${CMAKE_CURRENT_BINARY_DIR}/bindings)
set(QUILVANE_PRINT_HOST ${CMAKE_CURRENT_SOURCE_DIR}/bindings/print_host.sh)
set(QUILVANE_LIBRARY_DIR $<TARGET_FILE_DIR:quilvane>)

# A sanitizer build's library needs the sanitizer run time loaded first.
set(QUILVANE_BINDING_ENVIRONMENT "")
if(QUILVANE_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE asan OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE ubsan OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The interpreters' own allocations are not the library's leaks.
  list(APPEND QUILVANE_BINDING_ENVIRONMENT
       LD_PRELOAD=${asan}:${ubsan} ASAN_OPTIONS=detect_leaks=0)
endif()

# Registers a test that fails with the reason when a compiler is missing.
function(quilvane_missing_tool_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo '${reason}' >&2; exit 1")
endfunction()

find_program(QUILVANE_PYTHON NAMES python3 DOC "Python 3 for the Python bindings' tests")
if(QUILVANE_PYTHON)
  add_test(NAME binding_python_linux
    COMMAND ${QUILVANE_PYTHON} -m unittest discover -v
            -s ${CMAKE_CURRENT_SOURCE_DIR}/bindings/python)
  set(environment
    QUILVANE_LIBRARY=$<TARGET_FILE:quilvane>
    QUILVANE_VPRINTER=$<TARGET_FILE:quilvane-vprinter>
    QUILVANE_HEADER=${PROJECT_SOURCE_DIR}/include/quilvane.h
    QUILVANE_BINDINGS_PAGE=${PROJECT_SOURCE_DIR}/docs/bindings.md
    PYTHONPATH=${PROJECT_SOURCE_DIR}/bindings/python
    # No __pycache__ in the source tree.
    PYTHONDONTWRITEBYTECODE=1
    ${QUILVANE_BINDING_ENVIRONMENT})
  set_tests_properties(binding_python_linux PROPERTIES TIMEOUT 240 ENVIRONMENT "${environment}")
else()
  quilvane_missing_tool_test(binding_python_linux "python3 is missing: scripts/setup.sh installs it")
endif()

find_program(QUILVANE_MCS mcs DOC "Mono's C# compiler, for the C# bindings' test")
find_program(QUILVANE_MONO mono DOC "Mono, for the C# bindings' test")
if(QUILVANE_MCS AND QUILVANE_MONO)
  set(host ${QUILVANE_BINDINGS_OUT}/csharp/PrintTest.exe)
  set(sources ${PROJECT_SOURCE_DIR}/bindings/csharp/Quilvane.cs
              ${CMAKE_CURRENT_SOURCE_DIR}/bindings/csharp/PrintTest.cs)
  add_custom_command(OUTPUT ${host}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILVANE_BINDINGS_OUT}/csharp
    COMMAND ${QUILVANE_MCS} -nologo -warnaserror+ -out:${host} ${sources}
    DEPENDS ${sources}
    COMMENT "C# bindings' test host"
    VERBATIM)
  add_custom_target(binding_csharp_host ALL DEPENDS ${host})
  set(expected "C# açúcar e café" "C# bytes" "C# string overload" "C# bold" "C# centred"
               "[EAN13 7890123456784]" "[QR https://example.com/cs]")
  list(JOIN expected "|" expected)
  add_test(NAME binding_csharp_linux
    COMMAND ${QUILVANE_PRINT_HOST} $<TARGET_FILE:quilvane-vprinter> 127.0.4.20 ${expected}
            ${QUILVANE_MONO} ${host} 127.0.4.20)
  set(environment LD_LIBRARY_PATH=${QUILVANE_LIBRARY_DIR} ${QUILVANE_BINDING_ENVIRONMENT})
  set_tests_properties(binding_csharp_linux PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")

  # Printer objects from several threads, each printer a recording listener.
  set(host ${QUILVANE_BINDINGS_OUT}/csharp/PrintersTest.exe)
  set(sources ${PROJECT_SOURCE_DIR}/bindings/csharp/Quilvane.cs
              ${CMAKE_CURRENT_SOURCE_DIR}/bindings/csharp/PrintersTest.cs)
  add_custom_command(OUTPUT ${host}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILVANE_BINDINGS_OUT}/csharp
    COMMAND ${QUILVANE_MCS} -nologo -warnaserror+ -out:${host} ${sources}
    DEPENDS ${sources}
    COMMENT "C# bindings' printers test host"
    VERBATIM)
  add_custom_target(binding_csharp_printers_host ALL DEPENDS ${host})
  add_test(NAME binding_csharp_printers_linux
    COMMAND ${QUILVANE_MONO} ${host} 127.0.23.20 127.0.23.21 127.0.23.22 127.0.23.23)
  set_tests_properties(binding_csharp_printers_linux PROPERTIES TIMEOUT 120
                       ENVIRONMENT "${environment}")
else()
  quilvane_missing_tool_test(binding_csharp_linux
    "mcs or mono is missing: scripts/setup.sh installs mono-mcs and mono-runtime")
endif()

find_program(QUILVANE_FPC fpc DOC "The Free Pascal compiler, for the Pascal bindings' test")
if(QUILVANE_FPC)
  set(out ${QUILVANE_BINDINGS_OUT}/pascal)
  set(host ${out}/print_test)
  set(sources ${PROJECT_SOURCE_DIR}/bindings/pascal/quilvane.pas
              ${CMAKE_CURRENT_SOURCE_DIR}/bindings/pascal/print_test.pas)
  add_custom_command(OUTPUT ${host}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${QUILVANE_FPC} -v0 -l- -Sew -Fu${PROJECT_SOURCE_DIR}/bindings/pascal -FU${out}
            -Fl${QUILVANE_LIBRARY_DIR} -o${host}
            ${CMAKE_CURRENT_SOURCE_DIR}/bindings/pascal/print_test.pas
    DEPENDS ${sources} quilvane
    COMMENT "Free Pascal bindings' test host"
    VERBATIM)
  add_custom_target(binding_pascal_host ALL DEPENDS ${host})
  set(expected "Pascal café" "Pascal bold" "Pascal centred" "[CODE39 *PASCAL39*]"
               "[QR https://example.com/pas]")
  list(JOIN expected "|" expected)
  add_test(NAME binding_pascal_linux
    COMMAND ${QUILVANE_PRINT_HOST} $<TARGET_FILE:quilvane-vprinter> 127.0.4.30 ${expected}
            ${host} 127.0.4.30)
  set(environment LD_LIBRARY_PATH=${QUILVANE_LIBRARY_DIR} ${QUILVANE_BINDING_ENVIRONMENT})
  set_tests_properties(binding_pascal_linux PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
else()
  quilvane_missing_tool_test(binding_pascal_linux
    "fpc is missing: scripts/setup.sh installs fp-compiler")
endif()
