# The per-user setup program of the Windows program, made with NSIS from this build tree (target
# windows-installer, in the default build). It installs the files listed in the target's property
# ZUVO_INSTALLED_FILES, and its uninstaller removes exactly those: a runtime file the program
# needs beside it is added there.
find_program(ZUVO_MAKENSIS makensis REQUIRED)

set(zuvo_installer_dir ${CMAKE_BINARY_DIR}/generated/installer)
set(ZUVO_PROGRAM_FILE zuvo-desktop${CMAKE_EXECUTABLE_SUFFIX})
set(ZUVO_INSTALLER_FILE ${CMAKE_BINARY_DIR}/${ZUVO_PACKAGE_NAME}-${ZUVO_VERSION_TEXT}-setup.exe)
set(ZUVO_INSTALLER_FILES_NSH ${zuvo_installer_dir}/installed_files.nsh)
set(ZUVO_UNINSTALLED_FILES_NSH ${zuvo_installer_dir}/uninstalled_files.nsh)

# The SDK's own loader beside the program, in the build tree as in the installation: the program
# loads it from its own folder at run time (the tests put the stand-in engine in its place).
set(ZUVO_LOADER_FILE ${CMAKE_BINARY_DIR}/WebView2Loader.dll)
add_custom_command(OUTPUT ${ZUVO_LOADER_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${ZUVO_WEBVIEW2_SDK_LOADER} ${ZUVO_LOADER_FILE}
  DEPENDS ${ZUVO_WEBVIEW2_SDK_LOADER}
  COMMENT "Copying the WebView2 SDK's loader beside the program"
  VERBATIM)
add_custom_target(zuvo_webview2_loader ALL DEPENDS ${ZUVO_LOADER_FILE})

add_custom_target(windows-installer ALL DEPENDS ${ZUVO_INSTALLER_FILE})
set_property(TARGET windows-installer PROPERTY ZUVO_INSTALLED_FILES $<TARGET_FILE:zuvo-desktop> ${ZUVO_LOADER_FILE})
add_dependencies(windows-installer zuvo-desktop zuvo_webview2_loader)

# The file lists come from the property as it stands once the whole tree is configured.
set(zuvo_installed $<TARGET_GENEX_EVAL:windows-installer,$<TARGET_PROPERTY:windows-installer,ZUVO_INSTALLED_FILES>>)
file(GENERATE OUTPUT ${ZUVO_INSTALLER_FILES_NSH}
     CONTENT "  File \"$<JOIN:${zuvo_installed},\"\n  File \">\"\n")
# The uninstaller's list, one line per file, made once the tree is configured: before CMake 3.27,
# $<PATH:GET_FILENAME> takes one path, not a list.
function(zuvo_write_uninstalled_files)
  get_property(files TARGET windows-installer PROPERTY ZUVO_INSTALLED_FILES)
  set(lines "")
  foreach(file IN LISTS files)
    string(APPEND lines "  Delete \"$INSTDIR\\$<PATH:GET_FILENAME,${file}>\"\n")
  endforeach()
  file(GENERATE OUTPUT ${ZUVO_UNINSTALLED_FILES_NSH} CONTENT "${lines}")
endfunction()
cmake_language(DEFER CALL zuvo_write_uninstalled_files)
configure_file(packaging/windows/zuvo-desktop.nsi.in ${zuvo_installer_dir}/zuvo-desktop.nsi @ONLY)

add_custom_command(OUTPUT ${ZUVO_INSTALLER_FILE}
  COMMAND ${ZUVO_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${zuvo_installer_dir}/zuvo-desktop.nsi
  DEPENDS ${zuvo_installer_dir}/zuvo-desktop.nsi ${ZUVO_INSTALLER_FILES_NSH} ${ZUVO_UNINSTALLED_FILES_NSH}
          ${zuvo_installed} ${ZUVO_ICON_FILE}
  COMMENT "Making the setup program ${ZUVO_PACKAGE_NAME}-${ZUVO_VERSION_TEXT}-setup.exe"
  VERBATIM)
