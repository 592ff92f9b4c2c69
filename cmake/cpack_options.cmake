# SPDX-License-Identifier: LGPL-2.1-or-later
# Read by CPack for each generator. The Debian packages carry a synopsis of
# their own (the first line of each component's description): without the
# shared summary CPack does not put that in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
# The licence text at the top of the tarball only.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL notices)
endif()
