# What `cmake --install` puts under the prefix, and the Debian package `cpack` makes of it: the
# three programs (stripped: the debugging information stays in the build), DOCKLOG.EXE beside
# docklog, their manual pages (compressed), the README, the copyright and the changelog.
include(GNUInstallDirs)

# The programs are stripped by every install, not only by `cmake --install --strip`.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
foreach(app docklog dockcfg scroller)
  if(TARGET ${app}_exe)
    install(TARGETS ${app}_exe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The link DOCKLOG.EXE -> docklog, the name a planet's IGM list runs.
if(TARGET docklog_exe)
  install(FILES ${CMAKE_BINARY_DIR}/DOCKLOG.EXE DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages and the changelog as Debian keeps them: gzip -9n (no name, no time: the same
# bytes every build). They are made with the programs, so that a build of the programs alone
# (run-docklog.sh, the deb target) has everything an install takes.
set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
set(compressed)
foreach(source docs/man/docklog.6 docs/man/scroller.6 docs/man/dockcfg.8 docs/debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${compressed_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${compressed_dir}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  list(APPEND compressed ${compressed_dir}/${name}.gz)
endforeach()
add_custom_command(OUTPUT ${compressed_dir}/DOCKLOG.EXE.6.gz
  COMMAND ${CMAKE_COMMAND} -E create_symlink docklog.6.gz ${compressed_dir}/DOCKLOG.EXE.6.gz
  DEPENDS ${compressed_dir}/docklog.6.gz)
list(APPEND compressed ${compressed_dir}/DOCKLOG.EXE.6.gz)
add_custom_target(compressed_docs DEPENDS ${compressed})
foreach(app docklog dockcfg scroller)
  if(TARGET ${app}_exe)
    add_dependencies(${app}_exe compressed_docs)
  endif()
endforeach()

install(FILES ${compressed_dir}/docklog.6.gz ${compressed_dir}/DOCKLOG.EXE.6.gz
              ${compressed_dir}/scroller.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${compressed_dir}/dockcfg.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/debian/copyright
              ${compressed_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/docklog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME docklog)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Docklog sysops <sysop@docklog.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planet office door for a space-trading BBS game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An in-game module that the host game starts when a player picks it on a\n\
planet: the player views a report of their ship, renames themselves, their\n\
ship or their officers for a fee, bribes the attendant for another trader's\n\
report, or plays dice with the attendant. The sysop watches and chats at\n\
the local console. Callers come over telnet, ssh, a socket or a modem.\n\
.\n\
The package holds the door (docklog), its installer (dockcfg) and an advert\n\
scroller for a VGA screen (scroller).")
# comm: BBS software. (games would want the programs in /usr/games; the installer is no game.)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2, libpng) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-setup-linux)
# Directories as Debian has them, whatever the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# cpack packs what is built and builds nothing itself (not the tests): the deb target builds
# the three programs first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
add_custom_target(deb
  COMMAND ${CMAKE_COMMAND} -E echo
          "deb: packing docklog, dockcfg and scroller as built here (no tests) with cpack"
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
foreach(app docklog dockcfg scroller)
  if(TARGET ${app}_exe)
    add_dependencies(deb ${app}_exe)
  endif()
endforeach()
