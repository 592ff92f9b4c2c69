# SPDX-License-Identifier: LGPL-2.1-or-later
# The sources the Windows zip carries in source\ for the LGPL:
#   libqrencode-<version>.tar.gz   the libqrencode tree that scripts/win32-deps.sh
#                                  built and quilvane.dll links statically
#   quilvane-<version>.tar.gz      quilvane's own source, to rebuild the DLL
#                                  (and so relink it with a changed libqrencode)
#   README.txt                     how the two were built
find_program(QUILVANE_TAR tar REQUIRED)
set(sources ${PROJECT_BINARY_DIR}/packaging/source)
file(MAKE_DIRECTORY ${sources})

# The dependency script records the unpacked source tree it built in its stamp.
set(stamp ${QUILVANE_WIN32_DEPS}/.quilvane-deps-complete)
if(NOT EXISTS ${stamp})
  message(FATAL_ERROR "${stamp} is missing: run scripts/win32-deps.sh first")
endif()
file(STRINGS ${stamp} qrencode_tree REGEX "^qrencode=")
string(REGEX REPLACE "^qrencode=" "" qrencode_tree "${qrencode_tree}")
set(qrencode_source "")
foreach(candidate ${QUILVANE_WIN32_DEPS}/../src ${QUILVANE_WIN32_DEPS}/../../win32/src)
  if(qrencode_tree AND EXISTS ${candidate}/${qrencode_tree}/qrencode.h)
    get_filename_component(qrencode_source ${candidate}/${qrencode_tree} ABSOLUTE)
    break()
  endif()
endforeach()
if(NOT qrencode_source)
  message(FATAL_ERROR "the libqrencode source named in ${stamp} (${qrencode_tree}) is not beside the prefix")
endif()
get_filename_component(qrencode_parent ${qrencode_source} DIRECTORY)
file(GLOB_RECURSE qrencode_files CONFIGURE_DEPENDS ${qrencode_source}/*)
set(qrencode_archive ${sources}/lib${qrencode_tree}.tar.gz)
add_custom_command(OUTPUT ${qrencode_archive}
  COMMAND ${QUILVANE_TAR} -czf ${qrencode_archive} --owner=0 --group=0 --numeric-owner
          -C ${qrencode_parent} ${qrencode_tree}
  DEPENDS ${qrencode_files}
  COMMENT "Source of the linked libqrencode: ${qrencode_archive}"
  VERBATIM)

# quilvane's tracked files (git), else the folders of the source tree.
set(quilvane_list ${PROJECT_BINARY_DIR}/packaging/source-files.txt)
find_package(Git QUIET)
set(quilvane_files "")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE listed RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    string(REPLACE "\n" ";" quilvane_files "${listed}")
  endif()
endif()
if(NOT quilvane_files)
  file(GLOB_RECURSE quilvane_files RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/*)
  list(FILTER quilvane_files EXCLUDE REGEX "^(build|third_party|dist|out|\\.git)/")
endif()
list(FILTER quilvane_files EXCLUDE REGEX "^$")
set(present "")
set(dependencies "")
foreach(file IN LISTS quilvane_files)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${file} AND NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${file})
    list(APPEND present ${file})
    list(APPEND dependencies ${PROJECT_SOURCE_DIR}/${file})
  endif()
endforeach()
list(JOIN present "\n" listed)
file(WRITE ${quilvane_list} "${listed}\n")
set(quilvane_archive ${sources}/quilvane-${PROJECT_VERSION}.tar.gz)
add_custom_command(OUTPUT ${quilvane_archive}
  COMMAND ${QUILVANE_TAR} -czf ${quilvane_archive} --owner=0 --group=0 --numeric-owner
          --transform "s,^,quilvane-${PROJECT_VERSION}/," -C ${PROJECT_SOURCE_DIR} -T ${quilvane_list}
  DEPENDS ${dependencies} ${quilvane_list}
  COMMENT "quilvane's source: ${quilvane_archive}"
  VERBATIM)

file(READ ${stamp} stamp_text)
set(orig_only "")
if(EXISTS ${qrencode_source}/.quilvane-orig-only)
  set(orig_only "Debian's patches were not applied: the tree is the upstream tarball
as Debian ships it (its .orig.tar), verified against the SHA-256 sum of the
signed source package.
")
endif()
file(WRITE ${sources}/README.txt.tmp
"Sources for the GNU Lesser General Public License
=================================================

quilvane.dll and quilvane.exe link libqrencode (LGPL-2.1-or-later)
statically. As the licence asks, this folder holds the complete source of the
libqrencode that was built, and the complete source of quilvane (also
LGPL-2.1-or-later), so that you can change libqrencode, rebuild quilvane.dll
and quilvane.exe and relink them with the changed library.

  lib${qrencode_tree}.tar.gz
      the libqrencode source tree built into both DLLs and both
      quilvane.exe, from Debian 12's
      source package qrencode. ${orig_only}
      It was built with CMake as a static library:
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DWITH_TOOLS=OFF
        -DWITH_TESTS=OFF -DWITHOUT_PNG=ON
      by i686-w64-mingw32 and x86_64-w64-mingw32 GCC (Debian's mingw-w64).

  quilvane-${PROJECT_VERSION}.tar.gz
      quilvane's source. scripts/win32-deps.sh builds the dependencies (it
      takes libqrencode from Debian's source package; put a changed tree in
      third_party/win32/src instead), then
        cmake --preset win32 && cmake --build --preset win32
        cmake --preset win64 && cmake --build --preset win64
      build the 32-bit and the 64-bit DLL.

The build that made this zip recorded:
${stamp_text}")
quilvane_crlf_copy(${sources}/README.txt.tmp ${sources}/README.txt)
add_custom_target(quilvane_windows_sources ALL DEPENDS ${qrencode_archive} ${quilvane_archive})
install(FILES ${qrencode_archive} ${quilvane_archive} ${sources}/README.txt
        DESTINATION source COMPONENT common)
