# SPDX-License-Identifier: LGPL-2.1-or-later
# CMake toolchain file: 64-bit Windows (x86_64-w64-mingw32), posix thread model.
#
#   cmake -S . -B build-win64 \
#         -DCMAKE_TOOLCHAIN_FILE=<repo>/cmake/toolchain-mingw-x86_64.cmake \
#         [-DQUILVANE_WIN32_DEPS=<prefix of cross-built deps>]
#
# Debian 12 packages: g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev (+ wine64
# for running tests through CMAKE_CROSSCOMPILING_EMULATOR).

set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(_qv_triplet x86_64-w64-mingw32)
set(_qv_deps_folder win64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
