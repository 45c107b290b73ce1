# Where the built-in pages and the icons come from, read from the one place they are written
# (src/config/identity.h): the front-end folder is relative to src/, the icon files to the
# source root.
file(READ ${CMAKE_SOURCE_DIR}/src/config/identity.h zuvo_identity_text)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/config/identity.h)

string(REGEX MATCH "frontend_folder = \"([^\"]*)\"" _ "${zuvo_identity_text}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "src/config/identity.h names no frontend_folder")
endif()
get_filename_component(ZUVO_FRONTEND_FOLDER "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR}/src)

string(REGEX MATCH "icon_files = {([^}]*)}" _ "${zuvo_identity_text}")
string(REGEX MATCHALL "\"[^\"]*\"" zuvo_icon_literals "${CMAKE_MATCH_1}")
set(ZUVO_ICON_FILES)
foreach(literal ${zuvo_icon_literals})
  string(REPLACE "\"" "" name "${literal}")
  list(APPEND ZUVO_ICON_FILES ${CMAKE_SOURCE_DIR}/${name})
endforeach()
if(NOT ZUVO_ICON_FILES)
  message(FATAL_ERROR "src/config/identity.h names no icon_files")
endif()
foreach(file ${ZUVO_FRONTEND_FOLDER}/index.html ${ZUVO_FRONTEND_FOLDER}/logo.png ${ZUVO_ICON_FILES})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "missing file named by src/config/identity.h: ${file}")
  endif()
endforeach()
# The window's default icon and the Windows icon resource.
list(GET ZUVO_ICON_FILES 0 ZUVO_DEFAULT_ICON_FILE)
list(FILTER zuvo_icon_literals INCLUDE REGEX "\\.ico\"$")
string(REPLACE "\"" "" zuvo_ico_name "${zuvo_icon_literals}")
set(ZUVO_ICON_FILE ${CMAKE_SOURCE_DIR}/${zuvo_ico_name})
