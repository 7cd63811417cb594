# Tests of the installation: `cmake --install` into a staging directory, a
# game directory made with the installed quintara-newgame and a visit with
# the installed door; the Debian package built, listed and checked by
# lintian.
add_executable(install_tests ${CMAKE_SOURCE_DIR}/tests/install_e2e.cc)
target_link_libraries(install_tests PRIVATE quintara_platform quintara_test_support)
target_compile_definitions(install_tests PRIVATE
  QUINTARA_BUILD_DIR="${CMAKE_BINARY_DIR}"
  QUINTARA_CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(install_tests quintara zv_setup zv_edit zv_net quintara-web screen_library manual_pages)
gtest_discover_tests(install_tests DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

add_test(NAME Install.DebianPackage
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
    ${CMAKE_COMMAND})

add_test(NAME Install.DocumentsEveryWordAndVariable
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_docs_test.sh ${CMAKE_SOURCE_DIR})

add_test(NAME Install.EveryDocumentedCommandLineRuns
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/documented_commands_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
    ${CMAKE_COMMAND})
