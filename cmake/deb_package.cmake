# The native share tool as a Debian package (cpack in the build folder, or
# scripts/dist beside the MSI): what the install rules put under the prefix,
# that is the command duonel, its manual page, its completion for bash, its
# changelog and copyright file, under /usr, with the libraries it links named
# by dpkg-shlibdeps. tests/e2e/package_check.py holds it to lintian.
set(TESSARON_MAINTAINER "Orvane Inc. <support@orvane.example>")

# The package's version is the changelog's latest: one fact, written once.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/deb/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^tessaron \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/deb/changelog begins with '${latest}': its latest entry is for version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaron)
set(CPACK_PACKAGE_VENDOR "Orvane Inc.")
set(CPACK_PACKAGE_CONTACT "${TESSARON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvane.example")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect one file as three shares, any two of which restore it")
set(CPACK_PACKAGE_DESCRIPTION "The command duonel encrypts a file with AES-256-GCM under a fresh key,
splits the encrypted file and its key into three share folders, any two of
which restore it, and proves that every pair does. It restores, checks and
repairs such a set, and protects a changed file again in place of its
earlier shares.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
