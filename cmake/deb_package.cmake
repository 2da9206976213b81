# The native share tool as a Debian package (cpack in the build folder, or
# scripts/dist beside the MSI): what the install rules put under the prefix,
# that is the program, its manual page and its completion for bash, under
# /usr, with the libraries it links named by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaron)
set(CPACK_PACKAGE_VENDOR "Orvane Inc.")
set(CPACK_PACKAGE_CONTACT "Orvane Inc.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protects one file as three shares, any two of which restore it")
set(CPACK_PACKAGE_DESCRIPTION "Duonel encrypts a file with AES-256-GCM under a fresh key, splits the encrypted
file and its key into three share folders, any two of which restore it, and
proves that every pair does. It restores, checks and repairs such a set.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
