# cmake --install (and make install PREFIX=...): the programs, their manual
# pages (man/CMakeLists.txt), the example circuits and plot files, and the
# documents. DESTDIR is honoured as usual.
include(GNUInstallDirs)
install(TARGETS zarbdc zarbac zarbtf zarbtr zarbnet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zarb/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The tree cmake --install makes, checked file for file.
add_test(NAME install.tree
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check_install.sh --install ${PROJECT_BINARY_DIR} ${CMAKE_INSTALL_PREFIX})
