# SPDX-License-Identifier: LGPL-2.1-or-later
# The install folders, decided before any target so that the command-line
# host can be told where an installed tree keeps the library.
#
# Linux: the library goes to the multiarch folder (lib/x86_64-linux-gnu on
# Debian's amd64), where Debian's packages put shared libraries and where
# the dynamic loader looks without being told; elsewhere to lib. Whatever
# the installer gives as -DCMAKE_INSTALL_LIBDIR wins.
if(NOT WIN32 AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
  else()
    set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "Object code libraries")
  endif()
endif()
include(GNUInstallDirs)
