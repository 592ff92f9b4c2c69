# SPDX-License-Identifier: LGPL-2.1-or-later
# Fails when an exported function of the public header has no reference
# documentation in docs/: every VEK_ function heads a section of its own (a
# Markdown heading naming it), and every ZAL_ twin is named in the pages.
#
#   cmake -DHEADER=include/quilvane.h -DDOCS=docs -P check_docs.cmake
file(READ ${HEADER} header)
string(REGEX MATCHALL "QUILVANE_CALL (VEK|ZAL)_[A-Za-z0-9_]+\\(" declarations "${header}")
if(NOT declarations)
  message(FATAL_ERROR "no exported functions found in ${HEADER}")
endif()

file(GLOB pages ${DOCS}/*.md)
set(text "")
foreach(page IN LISTS pages)
  file(READ ${page} content)
  string(APPEND text "\n${content}\n")
endforeach()

set(missing "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "^QUILVANE_CALL ([A-Za-z0-9_]+)\\($" "\\1" name "${declaration}")
  # The name whole: VEK_ImprimeSAT is not found in VEK_ImprimeSAT_Cancelamento.
  if(name MATCHES "^VEK_")
    set(pattern "\n#+ [^\n]*${name}([^A-Za-z0-9_][^\n]*)?\n")
    set(what "no section heading")
  else()
    set(pattern "${name}[^A-Za-z0-9_]")
    set(what "not named")
  endif()
  if(NOT text MATCHES "${pattern}")
    list(APPEND missing "${name} (${what})")
  endif()
endforeach()

if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "exported functions without documentation in ${DOCS}:\n  ${missing}")
endif()
list(LENGTH declarations count)
message(STATUS "${count} exported functions documented")
