# SPDX-License-Identifier: LGPL-2.1-or-later
# quilvane.dll exports exactly the functions of the module definition, under
# their undecorated names and ordinals, and imports only system DLLs.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

file(STRINGS ${DEF} lines REGEX "^[ \t]+[A-Za-z0-9_]+@[0-9]+.*@[0-9]+")
set(expected "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[ \t]+([A-Za-z0-9_]+)@[0-9]+.*@([0-9]+)" _ "${line}")
  list(APPEND expected "${CMAKE_MATCH_2} ${CMAKE_MATCH_1}")
endforeach()

# The name table of objdump -p: "[   n] Name" rows, n being the ordinal less
# the ordinal base.
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" _ "${dump}")
set(base ${CMAKE_MATCH_1})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)+)" _ "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${CMAKE_MATCH_1}")
set(actual "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "\\[ *([0-9]+)\\] ([^ \n]+)" _ "${row}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND actual "${ordinal} ${CMAKE_MATCH_2}")
endforeach()
list(SORT expected)
list(SORT actual)
if(NOT expected STREQUAL actual)
  message(FATAL_ERROR "exports differ from the module definition\nexpected: ${expected}\nactual:   ${actual}")
endif()
list(LENGTH actual count)

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" name "${import}")
  string(TOUPPER "${name}" name)
  if(NOT name MATCHES "^(KERNEL32|MSVCRT|WS2_32|USER32|ADVAPI32|SETUPAPI|WINSPOOL\\.DRV)(\\.DLL)?$")
    message(FATAL_ERROR "imports a non-system DLL: ${name}")
  endif()
endforeach()
message(STATUS "${count} exports; imports: ${imports}")
