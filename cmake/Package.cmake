# The Debian package of the desktop game, made by `cpack` in the build folder (scripts/package):
# what the install rules of platform/ put under /usr. Its library dependencies come from
# dpkg-shlibdeps (Debian's dpkg-dev); the fonts the layouts name are a dependency of their own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bamboo-climb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Bamboo Climb")
set(CPACK_PACKAGE_CONTACT "Bamboo Climb developers <bamboo-climb@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait endless climbing game: a ninja between two bamboo walls")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The hero climbs by itself; a touch (a click, Space or a pad's A) jumps to the other wall and a\n"
  "second one in mid-air turns the jump back. Coins, props and two skills help; obstacles end the\n"
  "run. With a shop, a ranking board of the eight best distances, sound settings and help.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-liberation2")
include(CPack)
