# Installation under a prefix (/usr for the package) and the Debian package made from it by
# CPack:   cmake --build BUILD && (cd BUILD && cpack -G DEB)
# The executable and the GUI module beside it live in a private folder; bin/zuvo-desktop is a
# link to the executable, which finds the module beside its real path.
include(GNUInstallDirs)


# The package's time, SOURCE_DATE_EPOCH: the builder's when set, else the time of the commit
# built, else a fixed one for a tree outside git. Every date written into the package and every
# file time in it is this one, so the same tree gives the same package, wherever and whenever it
# is packed. A new commit (or checkout) configures the tree again.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ZUVO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT ZUVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH=${ZUVO_SOURCE_DATE_EPOCH} is not a count of seconds")
  endif()
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE zuvo_git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH ${CMAKE_SOURCE_DIR} zuvo_source_real)
  if(zuvo_git_top AND EXISTS ${zuvo_git_top})
    file(REAL_PATH ${zuvo_git_top} zuvo_git_top)
  endif()
  # Only this tree's own commits: a tree unpacked inside another checkout is outside git.
  if(zuvo_git_top STREQUAL zuvo_source_real)
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE ZUVO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
      OUTPUT_VARIABLE zuvo_head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(zuvo_head_log AND EXISTS ${zuvo_head_log})
      set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zuvo_head_log})
    endif()
  endif()
  if(NOT ZUVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(ZUVO_SOURCE_DATE_EPOCH 1798761600)  # 2027-01-01 00:00:00 UTC
  endif()
endif()
# The dates of that time: string(TIMESTAMP) reads SOURCE_DATE_EPOCH.
set(zuvo_builder_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${ZUVO_SOURCE_DATE_EPOCH})
string(TIMESTAMP ZUVO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ZUVO_RELEASE_YEAR "%Y" UTC)
string(TIMESTAMP ZUVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)  # RFC 5322, as Debian's changelogs
if(zuvo_builder_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} ${zuvo_builder_epoch})
endif()
set(ZUVO_MAINTAINER "${ZUVO_PUBLISHER} <${ZUVO_PUBLISHER_ADDRESS}>")
set(ZUVO_HOMEPAGE https://app.zuvojourneys.com)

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
# A stripped install (the package's) also drops the compiler's notes, as Debian's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zuvo-desktop libzuvo-desktop-gui.so)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zuvo_private_dir}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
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

# The documents Debian asks of a package: the copyright file, the changelog and the manual page,
# the last two compressed as Debian compresses them (gzip -9, no name or time in the header).
set(zuvo_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${ZUVO_PACKAGE_NAME})
configure_file(${zuvo_linux}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${zuvo_doc_dir})
foreach(document "changelog.in:changelog:${zuvo_doc_dir}" "zuvo-desktop.1.in:zuvo-desktop.1:${CMAKE_INSTALL_MANDIR}/man1")
  string(REPLACE ":" ";" document "${document}")
  list(GET document 0 template)
  list(GET document 1 name)
  list(GET document 2 destination)
  configure_file(${zuvo_linux}/${template} ${CMAKE_BINARY_DIR}/packaging/${name} @ONLY)
  execute_process(COMMAND gzip -n -9 --force --keep ${CMAKE_BINARY_DIR}/packaging/${name} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${name}.gz DESTINATION ${destination})
endforeach()
install(FILES ${zuvo_linux}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${ZUVO_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZUVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${ZUVO_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${ZUVO_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${ZUVO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZUVO trip planner in a window of its own")
# Lines of at most 80 columns, as Debian's control files keep them.
set(CPACK_PACKAGE_DESCRIPTION "ZUVO puts the ZUVO trip planner, a web application, into a desktop window\n\
with one embedded web view. It opens the planner once the network is\n\
there, sends other links to the browser and takes sign-in results back\n\
through zuvo-desktop links.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZUVO_HOMEPAGE})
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
# Read by cpack at each run: the package's time for the files in it.
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack-options.cmake.in ${CMAKE_BINARY_DIR}/packaging/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack-options.cmake)
include(CPack)
