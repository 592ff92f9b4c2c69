# SPDX-License-Identifier: LGPL-2.1-or-later
# Install rules and packages.
#
# Linux: the library, its header, a CMake package (find_package(quilvane),
# target quilvane::quilvane) and a pkg-config file (quilvane.pc), the
# command-line host and the virtual printer, the bindings and the reference
# documentation; packed by CPack as a Debian package (DEB) and a tarball of
# the install tree (TGZ).
#
# Windows: one flat folder, as integrators copy a driver next to their
# program: quilvane.dll, quilvane.h, quilvane.def, the MinGW import library,
# an import library that MSVC's linker reads (quilvane.lib), the command-line
# host quilvane.exe and a README for Windows integrators; packed as a ZIP.
# The command-line host loads the library from ../lib beside its own folder,
# so on Linux the library goes to lib unless the installer says otherwise.
if(NOT WIN32 AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

set(QUILVANE_PACKAGE_CONTACT "quilvane developers <quilvane@localhost>" CACHE STRING
    "Maintainer named in the packages")

if(WIN32)
  install(TARGETS quilvane
    RUNTIME DESTINATION . COMPONENT library
    ARCHIVE DESTINATION . COMPONENT library)
  install(FILES ${PROJECT_SOURCE_DIR}/include/quilvane.h ${PROJECT_SOURCE_DIR}/src/quilvane.def
          DESTINATION . COMPONENT library)

  # The same import records as the MinGW import library, under the name MSVC
  # projects expect. Made from the module definition with --kill-at: hosts
  # reference the decorated stdcall symbols (_VEK_ImprimeTexto@4), which the
  # import records bind to the DLL's plain export names (VEK_ImprimeTexto).
  set(QUILVANE_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/lib/quilvane.lib)
  add_custom_command(OUTPUT ${QUILVANE_MSVC_IMPORT_LIBRARY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/lib
    COMMAND ${CMAKE_DLLTOOL} -k -d ${PROJECT_SOURCE_DIR}/src/quilvane.def -D quilvane.dll
            -l ${QUILVANE_MSVC_IMPORT_LIBRARY}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/quilvane.def
    COMMENT "Import library for MSVC: quilvane.lib"
    VERBATIM)
  add_custom_target(quilvane_msvc_import_library ALL DEPENDS ${QUILVANE_MSVC_IMPORT_LIBRARY})
  install(FILES ${QUILVANE_MSVC_IMPORT_LIBRARY} DESTINATION . COMPONENT library)

  if(TARGET quilvane_cli)
    install(TARGETS quilvane_cli RUNTIME DESTINATION . COMPONENT tools)
  endif()
  # With CR LF line ends, for every text editor of Windows.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT library)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_PACKAGE_FILE_NAME quilvane-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(QUILVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quilvane)

  install(TARGETS quilvane EXPORT quilvaneTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT library
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/quilvane.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)

  install(EXPORT quilvaneTargets NAMESPACE quilvane:: DESTINATION ${QUILVANE_CMAKE_DIR}
          COMPONENT library)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quilvaneConfig.cmake.in
    ${PROJECT_BINARY_DIR}/packaging/quilvaneConfig.cmake
    INSTALL_DESTINATION ${QUILVANE_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/quilvaneConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/quilvaneConfig.cmake
                ${PROJECT_BINARY_DIR}/packaging/quilvaneConfigVersion.cmake
          DESTINATION ${QUILVANE_CMAKE_DIR} COMPONENT library)

  # pkg-config: the prefix is found from the file's own place, so the tree
  # can be unpacked anywhere (a scratch root, a tarball, /usr).
  file(RELATIVE_PATH QUILVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" QUILVANE_PC_TO_PREFIX "${QUILVANE_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/quilvane.pc.in ${PROJECT_BINARY_DIR}/packaging/quilvane.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/quilvane.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

  foreach(tool quilvane_cli quilvane-vprinter)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    endif()
  endforeach()

  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quilvane/bindings COMPONENT library
          PATTERN "__pycache__" EXCLUDE)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT library)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT library)

  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME quilvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_PACKAGE_NAME quilvane)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  # The libraries the binaries link (libqrencode, libpng, libfreetype,
  # libzint, the C++ run time) come from dpkg-shlibdeps; the virtual
  # printer's typeface is a file it opens.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
  # A shlibs file and the ldconfig trigger for the shared library.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
endif()

set(CPACK_PACKAGE_NAME quilvane)
set(CPACK_PACKAGE_VENDOR quilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver library for ESC/POS thermal receipt printers")
set(CPACK_PACKAGE_DESCRIPTION
"quilvane drives the non-fiscal ESC/POS receipt printers of the Brazilian
retail market on serial ports and TCP port 9100: text, formatting, cutter,
cash drawer, status, barcodes, PDF417 and QR codes, images and the CF-e SAT
receipt extract, through 74 exported C functions (VEK_ and ZAL_ families).

The package holds libquilvane.so with its header, CMake package and
pkg-config file, the command-line host quilvane, the virtual printer
quilvane-vprinter, the Python, C# and Free Pascal bindings and the
reference documentation.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
