# The browser caller's side of a ws: line: the Boost.Beast server in platform/, and the page it
# serves, put together in build/web: our own files from web/, the terminal emulator from npm
# (pinned by web/package-lock.json). The VGA font is Debian's fonts-pc, read where it lies.
include(GNUInstallDirs)
find_package(Boost 1.74 REQUIRED)
target_link_libraries(platform PUBLIC Boost::headers)
set(DOCKLOG_WEB_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/docklog/web)
target_compile_definitions(platform PRIVATE
  DOCKLOG_WEB_DIR="${CMAKE_INSTALL_FULL_DATADIR}/docklog/web")

set(web_dir ${CMAKE_BINARY_DIR}/web)
set(web_outputs)
foreach(file index.html docklog.js docklog.css)
  add_custom_command(OUTPUT ${web_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${web_dir}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND web_outputs ${web_dir}/${file})
endforeach()

find_program(NPM_COMMAND npm)
set(npm_dir ${CMAKE_BINARY_DIR}/web-npm)
set(npm_files
  "@xterm/xterm/lib/xterm.js:xterm.js"
  "@xterm/xterm/css/xterm.css:xterm.css"
  "@xterm/addon-canvas/lib/addon-canvas.js:addon-canvas.js")
if(NPM_COMMAND)
  add_custom_command(OUTPUT ${npm_dir}/installed
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/package.json
            ${CMAKE_SOURCE_DIR}/web/package-lock.json ${npm_dir}/
    COMMAND ${NPM_COMMAND} ci --prefix ${npm_dir} --ignore-scripts --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${npm_dir}/installed
    DEPENDS ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
    COMMENT "npm ci: the page's terminal emulator")
  foreach(pair ${npm_files})
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${web_dir}/${to}
      COMMAND ${CMAKE_COMMAND} -E copy ${npm_dir}/node_modules/${from} ${web_dir}/${to}
      DEPENDS ${npm_dir}/installed)
    list(APPEND web_outputs ${web_dir}/${to})
  endforeach()
else()
  message(WARNING "npm not found: the web page is built without its terminal emulator "
                  "(apt-get install npm)")
endif()
add_custom_target(web_page ALL DEPENDS ${web_outputs})
if(TARGET docklog_exe)
  add_dependencies(docklog_exe web_page)
endif()

install(FILES ${web_outputs} DESTINATION ${DOCKLOG_WEB_INSTALL_DIR})
# The package holds the page; the font stays Debian's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-pc")
