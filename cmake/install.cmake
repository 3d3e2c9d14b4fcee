# What `cmake --install` puts under the prefix, and the Debian package `cpack` makes of it: the
# three programs, their manual pages and the README.
include(GNUInstallDirs)

foreach(app docklog dockcfg scroller)
  if(TARGET ${app}_exe)
    install(TARGETS ${app}_exe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The link DOCKLOG.EXE -> docklog, the name a planet's IGM list runs.
if(TARGET docklog_exe)
  install(FILES ${CMAKE_BINARY_DIR}/DOCKLOG.EXE DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/docklog.6 ${CMAKE_SOURCE_DIR}/docs/man/scroller.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/dockcfg.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/docklog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME docklog)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Docklog sysops <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "planet office door for the space-trading BBS game, its installer and an advert scroller")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2, libpng) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-setup-linux)
include(CPack)
