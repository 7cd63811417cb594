# The Debian package (`cpack -G DEB` in the build directory): the installed
# files of packaging/install.cmake under /usr, stripped, with the libraries
# they need computed by dpkg-shlibdeps, and the copyright and changelog
# Debian asks every package to carry.
set(QUINTARA_PACKAGE_VERSION 1.3.5)  # the door's "1.3½"
set(QUINTARA_PACKAGE_MAINTAINER "Quintarra maintainers <maintainers@users.noreply.c-seed-a3e9dab3.example>"
  CACHE STRING "Maintainer field of the Debian package")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quintara)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_dir})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintara)
set(CPACK_PACKAGE_VERSION ${QUINTARA_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Quintarra")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solitaire card game door for bulletin-board systems")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUINTARA_PACKAGE_MAINTAINER})
# Not "games": that section wants its programs in /usr/games, and the door
# and its companions stay together in /usr/bin (the door starts zv_setup
# and zv_edit from its own directory).
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quintarra is a door for bulletin-board systems: the BBS starts it for a
caller, who plays a month-long league of solitaire hands against the other
callers of the board. It reads the drop files BBS packages write (DOOR.SYS,
DORINFO1.DEF, CHAIN.TXT, CALLINFO.BBS, SFDOORS.DAT, DOOR32.SYS) and talks to
the caller on standard input and output, a telnet socket or a serial line,
in code page 437 or UTF-8.

The package holds the door (quintara), the sysop's configuration program
(zv_setup), the player record editor (zv_edit), the network tool (zv_net)
for a league across BBSes over the binkd mailer, quintara-web, which writes
the standings as a static web site for the BBS's web server, and
quintara-newgame, which makes a game directory from the screen library in
/usr/share/quintara.")
include(CPack)
