# SPDX-License-Identifier: LGPL-2.1-or-later
# Writes a C++ header holding a file's bytes, so the program carries its web
# page with it:
#   cmake -DINPUT=web/index.html -DOUTPUT=web_files.h -DNAME=kIndexHtml -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the header readable in a diff or a debugger.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${source}; edit that file instead.\n"
  "#pragma once\n\n"
  "// ${size} bytes.\n"
  "inline constexpr unsigned char ${NAME}[] = {\n    ${bytes}};\n")
# Rewriting an unchanged header would rebuild what includes it.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
