# Installing: the programs, the data a game directory is made from
# (into <prefix>/share/quintara), quintara-newgame and the manual pages.
include(GNUInstallDirs)

install(TARGETS quintara zv_setup zv_edit zv_net quintara-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${QUINTARA_BIN_DIR}/QUINTARA.SLB ${QUINTARA_BIN_DIR}/QUINTARA.ANS ${QUINTARA_BIN_DIR}/QUINTARA.ASC
  ${CMAKE_SOURCE_DIR}/demo/DOORINFO.DAT
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quintara)

# quintara-newgame finds the data from where it is installed itself, so the
# same script works under any prefix and in a staging directory.
file(RELATIVE_PATH QUINTARA_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/quintara)
configure_file(${CMAKE_SOURCE_DIR}/tools/quintara-newgame.in ${CMAKE_BINARY_DIR}/packaging/quintara-newgame @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/quintara-newgame DESTINATION ${CMAKE_INSTALL_BINDIR})

add_subdirectory(${CMAKE_SOURCE_DIR}/man ${CMAKE_BINARY_DIR}/man)
