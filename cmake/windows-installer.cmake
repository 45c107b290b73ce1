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

add_custom_target(windows-installer ALL DEPENDS ${ZUVO_INSTALLER_FILE})
set_property(TARGET windows-installer PROPERTY ZUVO_INSTALLED_FILES $<TARGET_FILE:zuvo-desktop>)
add_dependencies(windows-installer zuvo-desktop)

# The file lists come from the property as it stands once the whole tree is configured.
set(zuvo_installed $<TARGET_GENEX_EVAL:windows-installer,$<TARGET_PROPERTY:windows-installer,ZUVO_INSTALLED_FILES>>)
file(GENERATE OUTPUT ${ZUVO_INSTALLER_FILES_NSH}
     CONTENT "  File \"$<JOIN:${zuvo_installed},\"\n  File \">\"\n")
file(GENERATE OUTPUT ${ZUVO_UNINSTALLED_FILES_NSH}
     CONTENT "  Delete \"$INSTDIR\\$<JOIN:$<PATH:GET_FILENAME,${zuvo_installed}>,\"\n  Delete \"$INSTDIR\\>\"\n")
configure_file(packaging/windows/zuvo-desktop.nsi.in ${zuvo_installer_dir}/zuvo-desktop.nsi @ONLY)

add_custom_command(OUTPUT ${ZUVO_INSTALLER_FILE}
  COMMAND ${ZUVO_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${zuvo_installer_dir}/zuvo-desktop.nsi
  DEPENDS ${zuvo_installer_dir}/zuvo-desktop.nsi ${ZUVO_INSTALLER_FILES_NSH} ${ZUVO_UNINSTALLED_FILES_NSH}
          ${zuvo_installed} ${ZUVO_ICON_FILE}
  COMMENT "Making the setup program ${ZUVO_PACKAGE_NAME}-${ZUVO_VERSION_TEXT}-setup.exe"
  VERBATIM)
