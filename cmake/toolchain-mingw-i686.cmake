# SPDX-License-Identifier: LGPL-2.1-or-later
# CMake toolchain file: 32-bit Windows (i686-w64-mingw32), posix thread model.
#
#   cmake -S . -B build-win32 \
#         -DCMAKE_TOOLCHAIN_FILE=<repo>/cmake/toolchain-mingw-i686.cmake \
#         [-DQUILVANE_WIN32_DEPS=<prefix of cross-built deps>]
#
# Debian 12 packages: g++-mingw-w64-i686-posix mingw-w64-i686-dev (+ wine wine32:i386
# for running tests through CMAKE_CROSSCOMPILING_EMULATOR).

set(CMAKE_SYSTEM_PROCESSOR x86)
set(_qv_triplet i686-w64-mingw32)
set(_qv_deps_folder win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
