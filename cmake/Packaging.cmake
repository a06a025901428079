# The Debian package of what `cmake --install` puts in place: after a build,
#     cpack -G DEB --config <build>/CPackConfig.cmake
# The Qt libraries and the rest of the run-time dependencies are found by dpkg-shlibdeps
# (package dpkg-dev), from the libraries the programs are linked against.
set(CPACK_PACKAGE_NAME simple-kinsmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Simple Kinsmith")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Generates a non-player character in one window: six ability scores, a race and a class "
    "drawn from a game system, and a summary of what follows from them. Every rule comes from "
    "a plain-text system file; the open d20 core rules are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Simple Kinsmith developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's faces: Liberation Sans and Liberation Mono have the widths of its design.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
# Opening the system's link goes through the desktop's default handler.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

include(CPack)
