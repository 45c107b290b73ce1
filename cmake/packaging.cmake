# Installation under a prefix (/usr for the package) and the Debian package made from it by
# CPack:   cmake --build BUILD && (cd BUILD && cpack -G DEB)
# The executable and the GUI module beside it live in a private folder; bin/zuvo-desktop is a
# link to the executable, which finds the module beside its real path.
include(GNUInstallDirs)


# The release date in the AppStream metadata: that of the commit built, so a rebuild of the same
# tree gives the same package.
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%cs
  OUTPUT_VARIABLE ZUVO_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT ZUVO_RELEASE_DATE)
  string(TIMESTAMP ZUVO_RELEASE_DATE "%Y-%m-%d" UTC)
endif()

set(zuvo_linux ${CMAKE_SOURCE_DIR}/packaging/linux)
# The program's private folder (Debian policy 9.1.1): lib/<multiarch triplet>/zuvo-desktop. Not
# directly in lib/, where the packager would add ldconfig scripts that a module needs not.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(zuvo_private_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/${ZUVO_PACKAGE_NAME})
else()
  set(zuvo_private_dir ${CMAKE_INSTALL_LIBDIR}/${ZUVO_PACKAGE_NAME})
endif()

install(TARGETS zuvo-desktop RUNTIME DESTINATION ${zuvo_private_dir})
install(TARGETS zuvo-desktop-gui LIBRARY DESTINATION ${zuvo_private_dir})
file(RELATIVE_PATH zuvo_link_target /${CMAKE_INSTALL_BINDIR} /${zuvo_private_dir}/zuvo-desktop)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ${zuvo_link_target} ${CMAKE_BINARY_DIR}/packaging/zuvo-desktop SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/zuvo-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${zuvo_linux}/${ZUVO_IDENTIFIER}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${zuvo_linux}/${ZUVO_IDENTIFIER}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ZUVO_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ZUVO_IDENTIFIER}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:128x128@2")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 folder)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder}/apps
          RENAME ${ZUVO_IDENTIFIER}.png)
endforeach()
install(FILES ${zuvo_linux}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZUVO_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZUVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${ZUVO_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${ZUVO_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${ZUVO_PUBLISHER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZUVO trip planner in a window of its own")
set(CPACK_PACKAGE_DESCRIPTION "ZUVO puts the ZUVO trip planner, a web application, into a desktop window\n\
with one embedded web view. It opens the planner once the network is there, sends\n\
other links to the browser and takes sign-in results back through zuvo-desktop links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from what the program links, as dpkg-shlibdeps finds them; beside them what it loads
# without linking: TLS for the web engine, and the icon theme its icons go into.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "glib-networking, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
# Nothing but files under /usr and no configuration files; the desktop database and the icon
# cache are refreshed by the triggers of the packages that own them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
