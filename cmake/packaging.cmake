# SPDX-License-Identifier: LGPL-2.1-or-later
# Install rules and packages.
#
# Linux: the library, its header, a CMake package (find_package(quilvane),
# target quilvane::quilvane) and a pkg-config file (quilvane.pc), the
# command-line host and the virtual printer, the bindings and the reference
# documentation; packed by CPack as four Debian packages (DEB, one per
# component) and a tarball of the whole install tree (TGZ).
#
# Windows: a zip with the 32-bit and the 64-bit DLL (x86\, x64\), each with
# its import libraries and quilvane.exe, and what an integrator needs beside
# them (see below).
# The install folders come from cmake/install_dirs.cmake.

# A vendor shipping the packages names itself here (-DQUILVANE_PACKAGE_CONTACT=...).
set(QUILVANE_PACKAGE_CONTACT "quilvane developers <quilvane@quilvane.invalid>" CACHE STRING
    "Maintainer named in the packages and their changelog")

# What every package says of the library: the printers and the ways to them,
# then (for the library and the packages' common description) what it does.
set(QUILVANE_DESCRIPTION_PRINTERS
"quilvane drives the non-fiscal ESC/POS receipt printers of the Brazilian
retail market on serial ports, on the network (TCP port 9100 or another),
on USB, through device files such as /dev/usb/lp0 and through printer queues")
set(QUILVANE_DESCRIPTION
"${QUILVANE_DESCRIPTION_PRINTERS}:
text, formatting, cutter, cash drawer, status, barcodes, PDF417 and QR
codes, images, the CF-e SAT receipt extract and the DANFE NFC-e, and lists
the ports a machine offers, through 88 exported C functions (VEK_ and ZAL_
families).")

if(WIN32)
  # The zip, as integrators copy a driver next to their program: both builds
  # of the DLL, each in the folder of its processor (x86\, x64\) with its
  # import libraries and quilvane.exe; beside them what both share: the
  # header, the module definition, the declarations for C#, Delphi and Free
  # Pascal, Visual Basic and Python, the reference documentation, the
  # examples, the licence and the notices, and the source of the libqrencode
  # linked into the DLL. The component "binaries" is what differs between the
  # two builds; the 32-bit build's CPack takes it from both build trees
  # (QUILVANE_WIN64_BUILD) and "common" from its own.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUILVANE_WINDOWS_FOLDER x64)
  else()
    set(QUILVANE_WINDOWS_FOLDER x86)
  endif()
  install(TARGETS quilvane
    RUNTIME DESTINATION . COMPONENT binaries
    ARCHIVE DESTINATION . COMPONENT binaries)
  install(FILES ${PROJECT_SOURCE_DIR}/include/quilvane.h ${PROJECT_SOURCE_DIR}/src/quilvane.def
          DESTINATION . COMPONENT common)

  # The same import records as the MinGW import library, under the name MSVC
  # projects expect. Made from the module definition with --kill-at: 32-bit
  # hosts reference the decorated stdcall symbols (_VEK_ImprimeTexto@4),
  # which the import records bind to the DLL's plain export names
  # (VEK_ImprimeTexto); 64-bit hosts the plain names.
  set(QUILVANE_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/lib/quilvane.lib)
  add_custom_command(OUTPUT ${QUILVANE_MSVC_IMPORT_LIBRARY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/lib
    COMMAND ${CMAKE_DLLTOOL} -k -d ${QUILVANE_IMPORT_DEF} -D quilvane.dll
            -l ${QUILVANE_MSVC_IMPORT_LIBRARY}
    DEPENDS ${QUILVANE_IMPORT_DEF}
    COMMENT "Import library for MSVC: quilvane.lib"
    VERBATIM)
  add_custom_target(quilvane_msvc_import_library ALL DEPENDS ${QUILVANE_MSVC_IMPORT_LIBRARY})
  install(FILES ${QUILVANE_MSVC_IMPORT_LIBRARY} DESTINATION . COMPONENT binaries)

  if(TARGET quilvane_cli)
    install(TARGETS quilvane_cli RUNTIME DESTINATION . COMPONENT binaries)
  endif()

  # Texts with CR LF line ends, for every text editor of Windows.
  function(quilvane_crlf_copy input output)
    file(READ ${input} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  endfunction()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  quilvane_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt)
  quilvane_crlf_copy(${PROJECT_SOURCE_DIR}/THIRD-PARTY.md ${PROJECT_BINARY_DIR}/packaging/THIRD-PARTY.txt)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                ${PROJECT_BINARY_DIR}/packaging/THIRD-PARTY.txt
          DESTINATION . COMPONENT common)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION bindings COMPONENT common
          PATTERN "__pycache__" EXCLUDE)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT common)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT common
          PATTERN "CMakeLists.txt" EXCLUDE)

  # The licences of what the DLL and quilvane.exe contain, as Debian's
  # packages state them (with the full texts).
  foreach(entry tinyxml2:libtinyxml2-dev libstb:libstb-dev qrencode:libqrencode-dev
                cli11:libcli11-dev zint:libzint-dev libpng:libpng-dev zlib:zlib1g-dev
                freetype:libfreetype-dev dejavu-fonts:fonts-dejavu-core
                mingw-w64:mingw-w64-common gcc-mingw-w64:gcc-mingw-w64-base)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 component)
    list(GET entry 1 package)
    if(EXISTS /usr/share/doc/${package}/copyright)
      quilvane_crlf_copy(/usr/share/doc/${package}/copyright
                         ${PROJECT_BINARY_DIR}/packaging/licenses/${component}.txt)
    endif()
  endforeach()
  install(DIRECTORY ${PROJECT_BINARY_DIR}/packaging/licenses/ DESTINATION licenses COMPONENT common)

  # libqrencode is linked statically: the LGPL asks for its source with the
  # DLL. The zip carries the tree the dependency script built, as a tarball,
  # and quilvane's own source (the rest of the DLL, to rebuild and relink it
  # with a changed libqrencode).
  include(${PROJECT_SOURCE_DIR}/cmake/windows_sources.cmake)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows)
  set(CPACK_PACKAGE_FILE_NAME quilvane-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(QUILVANE_WIN64_BUILD "" CACHE PATH
      "The 64-bit Windows build tree whose DLL the zip carries in x64\\ (empty: x86\\ only)")
  if(QUILVANE_WINDOWS_FOLDER STREQUAL x86)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${PROJECT_BINARY_DIR};quilvane;common;/"
        "${PROJECT_BINARY_DIR};quilvane;binaries;/x86")
    if(QUILVANE_WIN64_BUILD)
      list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${QUILVANE_WIN64_BUILD};quilvane;binaries;/x64")
    endif()
  else()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quilvane;binaries;/x64")
  endif()
else()
  # Four Debian packages, split as Debian splits a library; each install
  # rule names the component of its package:
  #   library  libquilvane1       libquilvane.so.1 in the multiarch folder
  #   dev      libquilvane-dev    header, libquilvane.so, quilvane.pc, CMake
  #                               package, C# and Pascal bindings, reference
  #   tools    quilvane-tools     quilvane, quilvane-vprinter
  #   python   python3-quilvane   quilvane.py in Python's dist-packages
  # The tarball holds all four trees in one.
  set(QUILVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quilvane)

  install(TARGETS quilvane EXPORT quilvaneTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/quilvane.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

  install(EXPORT quilvaneTargets NAMESPACE quilvane:: DESTINATION ${QUILVANE_CMAKE_DIR}
          COMPONENT dev)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quilvaneConfig.cmake.in
    ${PROJECT_BINARY_DIR}/packaging/quilvaneConfig.cmake
    INSTALL_DESTINATION ${QUILVANE_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/quilvaneConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/quilvaneConfig.cmake
                ${PROJECT_BINARY_DIR}/packaging/quilvaneConfigVersion.cmake
          DESTINATION ${QUILVANE_CMAKE_DIR} COMPONENT dev)

  # pkg-config: the prefix is found from the file's own place, so the tree
  # can be unpacked anywhere (a scratch root, a tarball, /usr).
  file(RELATIVE_PATH QUILVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" QUILVANE_PC_TO_PREFIX "${QUILVANE_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/quilvane.pc.in ${PROJECT_BINARY_DIR}/packaging/quilvane.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/quilvane.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

  foreach(tool quilvane_cli quilvane-vprinter)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    endif()
  endforeach()

  # Python's own folder for modules of Debian packages, on every version's path.
  install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/quilvane.py
          DESTINATION lib/python3/dist-packages COMPONENT python)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/csharp ${PROJECT_SOURCE_DIR}/bindings/pascal
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quilvane/bindings COMPONENT dev)

  # Each package's documentation folder: the machine-readable copyright
  # file, the changelog (gzip -9n, as Debian policy asks) and the notices.
  set(QUILVANE_DEB_PACKAGES library libquilvane1 dev libquilvane-dev tools quilvane-tools
                            python python3-quilvane)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  # The manual pages of the two programs, made by help2man from their own
  # --help when they are built, so that a page says what its program does:
  # packaging/debian/manual_help.py lays the help out (with each subcommand's
  # options), PROGRAM.h2m adds the name and the pages to see. The date is the
  # changelog's, so that the same sources make the same pages.
  find_program(QUILVANE_HELP2MAN help2man DOC "help2man, which makes the manual pages")
  if(NOT QUILVANE_HELP2MAN)
    message(FATAL_ERROR "help2man is missing (it makes the manual pages): scripts/setup.sh installs it")
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in release REGEX "^ -- ")
  list(GET release 0 release)
  string(REGEX REPLACE "^ -- .*  " "" release "${release}")
  execute_process(COMMAND date -u -d "${release}" +%s OUTPUT_VARIABLE release_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(manuals "")
  foreach(target_and_page quilvane_cli:quilvane quilvane-vprinter:quilvane-vprinter)
    string(REPLACE ":" ";" target_and_page ${target_and_page})
    list(GET target_and_page 0 target)
    list(GET target_and_page 1 page)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(manual ${PROJECT_BINARY_DIR}/packaging/${page}.1)
    list(APPEND manuals ${manual}.gz)
    add_custom_command(OUTPUT ${manual} ${manual}.gz
      COMMAND ${CMAKE_COMMAND} -E env QUILVANE_MANUAL_PROGRAM=$<TARGET_FILE:${target}>
              SOURCE_DATE_EPOCH=${release_epoch}
              ${QUILVANE_HELP2MAN} --no-info --section=1 "--source=quilvane ${PROJECT_VERSION}"
              "--version-string=${page} ${PROJECT_VERSION}"
              --include=${PROJECT_SOURCE_DIR}/packaging/debian/${page}.h2m --output=${manual}
              ${PROJECT_SOURCE_DIR}/packaging/debian/manual_help.py
      COMMAND gzip -9nc ${manual} > ${manual}.gz
      DEPENDS ${target} ${PROJECT_SOURCE_DIR}/packaging/debian/manual_help.py
              ${PROJECT_SOURCE_DIR}/packaging/debian/${page}.h2m
      COMMENT "Manual page ${page}(1) from ${page} --help"
      VERBATIM)
  endforeach()
  add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(quilvane_package_documents ALL DEPENDS ${changelog} ${manuals})
  install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  while(QUILVANE_DEB_PACKAGES)
    list(POP_FRONT QUILVANE_DEB_PACKAGES component package)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${changelog}
                  ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endwhile()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ ${PROJECT_SOURCE_DIR}/examples
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libquilvane-dev COMPONENT dev
          PATTERN "__pycache__" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libquilvane-dev COMPONENT dev)

  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME quilvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  # The tarball adds the licence and the notices at the top of its
  # documentation (Debian's packages refer to the system's copy instead):
  # cmake/cpack_options.cmake leaves the component out of the .deb files.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quilvane COMPONENT notices)
  set(CPACK_COMPONENTS_ALL library dev tools python notices)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies on the run-time libraries come from dpkg-shlibdeps; those
  # between the four packages from the components' DEPENDS.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libquilvane1)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  # libcups is loaded only when a CUPS queue ("RAW:<queue>") is used, so
  # dpkg-shlibdeps does not see it.
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "libcups2")
  # A shlibs file and the ldconfig trigger for the shared library.
  # Only libquilvane1 holds a shared library. Its cache is updated by the
  # ldconfig trigger, so its maintainer scripts do nothing themselves.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/packaging/debian/triggers
      ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
      ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"driver library for ESC/POS thermal receipt printers
${QUILVANE_DESCRIPTION}
.
This package holds the shared library libquilvane.so.1.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquilvane-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEV_DEPENDS library)
  set(CPACK_COMPONENT_DEV_DESCRIPTION
"driver library for ESC/POS receipt printers - development files
${QUILVANE_DESCRIPTION_PRINTERS}.
.
This package holds the header quilvane.h, the link libquilvane.so, the
pkg-config file quilvane.pc, the CMake package (quilvane::quilvane), the C#
and Free Pascal declarations, the reference documentation and the examples.")

  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME quilvane-tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  set(CPACK_COMPONENT_TOOLS_DEPENDS library)
  # The virtual printer's typeface is a file it opens.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "fonts-dejavu-core")
  set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"ESC/POS printer library's command-line host and virtual printer
${QUILVANE_DESCRIPTION_PRINTERS}.
.
This package holds quilvane, a command-line host that calls every function
of the library, and quilvane-vprinter, a virtual ESC/POS printer on a
pseudo-terminal or a TCP port that renders what it receives as text and PNG.")

  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quilvane)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_COMPONENT_PYTHON_DEPENDS library)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
"Python module for quilvane, the ESC/POS receipt printer library
${QUILVANE_DESCRIPTION_PRINTERS}.
.
This package holds the module quilvane, which loads libquilvane.so.1 with
ctypes and gives every exported function a Python name.")
endif()

set(CPACK_PACKAGE_NAME quilvane)
set(CPACK_PACKAGE_VENDOR quilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver library for ESC/POS thermal receipt printers")
set(CPACK_PACKAGE_DESCRIPTION "${QUILVANE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
# Per package generator: the Debian packages take their synopsis from the
# first line of each component's description.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
include(CPack)
