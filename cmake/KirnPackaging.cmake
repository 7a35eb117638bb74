# The Debian package (cpack -G DEB, see scripts/package.sh). Installing builds nothing by itself:
# the package script builds the executables and kirn_package_files first.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kirn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "kirn")
set(CPACK_PACKAGE_CONTACT "${KIRN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front desk of a hair salon with member IC cards")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tavilo软件 (kirn) runs the front desk of a hair salon: it sells and tops up\n"
  "member IC cards (SLE4442), opens and checks out bills with member discounts\n"
  "and loyalty points, prints receipts on 58 mm and 76 mm receipt printers and\n"
  "shows turnover, service and member reports. The user interface is Chinese.\n"
  "\n"
  "Each user keeps a shop in ~/.local/share/kirn, and the first start there\n"
  "offers an empty shop or a demo shop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Libraries the executables link come from dpkg-shlibdeps; what is loaded at run time is named:
# the SQLite driver of Qt SQL, the CJK font every Chinese text and receipt needs, and xdg-open
# for the help page and exported workbooks.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-wqy-zenhei, xdg-utils")
# Qt's own dialogs in Chinese, a light text editor for 记事本, and the PC/SC service for a real
# card reader (READER=PCSC; the simulated reader needs none).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, mousepad | gedit, pcscd")

include(CPack)
