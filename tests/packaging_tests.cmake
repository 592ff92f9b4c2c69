# SPDX-License-Identifier: LGPL-2.1-or-later
# Packages: the install tree, the Debian package and the Windows zip, each
# built from this build tree and used as an integrator would.
set(QUILVANE_PACKAGED_HOST ${CMAKE_CURRENT_SOURCE_DIR}/packaging/host)

if(WIN32)
  # The zip is made by the 32-bit build, with the 64-bit build's DLL
  # (QUILVANE_WIN64_BUILD, packaging.cmake). The Linux build's virtual
  # printer (QUILVANE_HOST_VPRINTER, windows_tests.cmake) serves the hosts
  # run under Wine; without it they are only linked.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(build64 "${QUILVANE_WIN64_BUILD}")
    set(cc64 /usr/bin/x86_64-w64-mingw32-gcc-posix)
    set(nm64 /usr/bin/x86_64-w64-mingw32-nm)
    add_test(NAME package_zip_windows
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/zip_test.sh ${CMAKE_BINARY_DIR}
              ${QUILVANE_PACKAGED_HOST} ${CMAKE_C_COMPILER} ${CMAKE_NM}
              ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh "${QUILVANE_HOST_VPRINTER}"
              $<TARGET_EXISTS:quilvane_cli> "${build64}" ${cc64} ${nm64}
              ${PROJECT_SOURCE_DIR}/include/quilvane.h)
    set_tests_properties(package_zip_windows PROPERTIES
      TIMEOUT 240 RESOURCE_LOCK quilvane_install_tree
      ENVIRONMENT QUILVANE_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix)
  endif()
  return()
endif()

# A sanitizer build's library needs the sanitizer run time in the host.
if(QUILVANE_SANITIZE)
  return()
endif()

add_test(NAME package_install_linux
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_test.sh ${CMAKE_BINARY_DIR}
          ${QUILVANE_PACKAGED_HOST} ${CMAKE_C_COMPILER} ${CMAKE_INSTALL_LIBDIR})
add_test(NAME package_deb_linux
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/deb_test.sh ${CMAKE_BINARY_DIR}
          ${QUILVANE_PACKAGED_HOST} ${CMAKE_C_COMPILER} $<TARGET_EXISTS:quilvane_cli>)
# Both install the build tree, which writes its install manifest there.
set_tests_properties(package_install_linux package_deb_linux PROPERTIES
  TIMEOUT 180 RESOURCE_LOCK quilvane_install_tree)
