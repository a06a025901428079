# The Debian package of what `cmake --install` puts in place: after a build,
#     cpack -G DEB --config <build>/CPackConfig.cmake
# The Qt libraries and the rest of the run-time dependencies are found by dpkg-shlibdeps
# (package dpkg-dev), from the libraries the programs are linked against.
set(CPACK_PACKAGE_NAME simple-kinsmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Simple Kinsmith")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as Debian's tools expect.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Generates a non-player character for a tabletop role-playing game in one\n"
    "window: six ability scores, a race and a class drawn from a game system,\n"
    "and a summary of what follows from them. Every rule comes from a plain-text\n"
    "system file; the core races and classes of the open d20 rules are included.\n"
    "The command-line tool kinsmith checks system files and generates characters\n"
    "in bulk as text, Markdown, JSON or CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# strip leaves the .comment section in; it goes after.
set(CPACK_KINSMITH_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KINSMITH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the window's faces (Liberation Sans and Liberation Mono have
# the widths of its design) and the desktop's default handler that opens the system's link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, xdg-utils")

include(CPack)
