# The Debian package: `cpack -G DEB` in the build folder (scripts/build-package.sh
# builds it and tries it out). It holds what `cmake --install` installs, under
# /usr.

set(HARBEX_MAINTAINER "Harbex developers <harbex@example.org>"
    CACHE STRING "The Debian package's maintainer: name and e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harbex)
set(CPACK_PACKAGE_VENDOR "${HARBEX_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${HARBEX_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${HARBEX_WEB_ADDRESS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop backup in numbered generations of plain copies")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary line comes first; CPack indents these lines and marks the blank
# one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Harbex keeps the other copy of your work. A small backup list names the
files, folders and folder rules to protect, the destination folder and how
many generations to keep; every changed item is copied into the destination
as a plain copy that any file manager opens, copy 1 always the newest.

Harbex runs in a window or unattended from the command line and cron, can
back up its default list at every logon, and shows its windows in English
or Arabic.")
# dpkg-shlibdeps names the libraries the program links, the Qt 6 runtime
# among them (libqt6core6, libqt6gui6, libqt6widgets6, libqt6dbus6) with the
# versions the binary needs. Named here is what the program loads at run time
# and no linker sees: the SVG picture plug-in (libqt6svg6). The platform
# plug-ins (xcb, offscreen) come with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4)")
# Wayland sessions, opening help and copies with the desktop's programs, and
# a font that covers Arabic.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
