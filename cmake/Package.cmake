# `make package`: a Debian package of what Install.cmake installs, under /usr,
# written to the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlex-vellumory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlex <contact@brindlex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brindlex Vellumory - Desktop")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brindlex <contact@brindlex.com>")
# The summary above is the first line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Le tableur en ligne Brindlex dans une fenêtre de bureau, avec accès aux
fichiers Markdown et texte de l'ordinateur.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brindlex.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web pages run in WebKit's bubblewrap sandbox, which needs both tools.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, desktop-file-utils")

# Installed through DESTDIR with the real prefix, so that the install step
# sees /usr (the desktop entry's Exec line is built from it) rather than the
# staging folder.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

include(CPack)
