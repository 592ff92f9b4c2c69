# SPDX-License-Identifier: LGPL-2.1-or-later
# The part of the mingw-w64 toolchain files that is the same for 32-bit and
# 64-bit Windows; included by toolchain-mingw-i686.cmake and
# toolchain-mingw-x86_64.cmake after they set
#   _qv_triplet       i686-w64-mingw32 or x86_64-w64-mingw32
#   _qv_deps_folder   win32 or win64 (third_party/<folder>/prefix)
# and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)   # informational only; mingw-w64 10 defaults to _WIN32_WINNT=0x0A00,
                                # define _WIN32_WINNT in the project if older Windows must be targeted
set(CMAKE_C_COMPILER   /usr/bin/${_qv_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${_qv_triplet}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${_qv_triplet}-windres)
# The default ar/ranlib would be found too, but be explicit (the -posix gcc-ar
# wrappers are only needed for LTO).
set(CMAKE_AR     /usr/bin/${_qv_triplet}-ar     CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${_qv_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL /usr/bin/${_qv_triplet}-dlltool CACHE FILEPATH "")

# ---------------------------------------------------------------------------
# Prefix with cross-built dependencies (filled by scripts/win32-deps.sh).
# The toolchain file is re-read for every try_compile() project, where
# CMAKE_SOURCE_DIR is a scratch dir: only compute the default once (the cache
# value / env var is forwarded to try_compile via the variable list below).
if(NOT QUILVANE_WIN32_DEPS)
  if(DEFINED ENV{QUILVANE_WIN32_DEPS})
    set(QUILVANE_WIN32_DEPS "$ENV{QUILVANE_WIN32_DEPS}")
  else()
    set(QUILVANE_WIN32_DEPS "${CMAKE_SOURCE_DIR}/third_party/${_qv_deps_folder}/prefix")
  endif()
endif()
set(QUILVANE_WIN32_DEPS "${QUILVANE_WIN32_DEPS}" CACHE PATH
    "Prefix of cross-built (${_qv_triplet}) dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILVANE_WIN32_DEPS)

# Search only the target sysroot and the deps prefix for headers/libs/packages,
# but programs (code generators, python, ...) on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_qv_triplet} "${QUILVANE_WIN32_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# find_package(tinyxml2 CONFIG) etc.: <prefix>/lib/cmake/<pkg>/ is found via
# CMAKE_PREFIX_PATH (re-rooted is not needed because it is an absolute path
# that is itself a find root).
list(APPEND CMAKE_PREFIX_PATH "${QUILVANE_WIN32_DEPS}")
# Prefer static archives (libfoo.a) over import libs (libfoo.dll.a).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)

# pkg-config: never look at the host's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${QUILVANE_WIN32_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# ---------------------------------------------------------------------------
# Fully static runtime: libgcc (dw2), libstdc++ and winpthread are linked into
# every exe/DLL, so only system DLLs (KERNEL32, msvcrt, WS2_32, ...) are
# imported. Plain -static works for executables AND for -shared DLLs with the
# Debian mingw toolchain (verified with objdump -p, see NOTES.md).
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ---------------------------------------------------------------------------
# Run target executables (add_test, gtest_discover_tests, try_run) under Wine
# (its 64-bit loader for 64-bit programs).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" ABSOLUTE)
