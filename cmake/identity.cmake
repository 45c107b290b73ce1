# The program's identity, read from the one place it is written (src/config/identity.h), once per
# configure, before project() so that the project's version is that same text. Sets
# ZUVO_PRODUCT_NAME, ZUVO_VERSION_TEXT (and ZUVO_VERSION_MAJOR/MINOR/PATCH), ZUVO_IDENTIFIER,
# ZUVO_PUBLISHER, ZUVO_PUBLISHER_ADDRESS, ZUVO_DESCRIPTION, ZUVO_PACKAGE_NAME,
# ZUVO_DEEP_LINK_SCHEME, and where the built-in pages and icons come
# from: ZUVO_FRONTEND_FOLDER (relative to src/ in the header), ZUVO_ICON_FILES (relative to the
# source root), ZUVO_DEFAULT_ICON_FILE and ZUVO_ICON_FILE (the Windows icon resource).
include_guard(GLOBAL)
set(zuvo_identity_header ${CMAKE_SOURCE_DIR}/src/config/identity.h)
file(READ ${zuvo_identity_header} zuvo_identity_text)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zuvo_identity_header})

# A text constant: `name = "value"`, possibly on the next line.
function(zuvo_identity_text_field field out)
  string(REGEX MATCH "[ \t]${field} =[ \t\r\n]*\"([^\"]*)\"" _ "${zuvo_identity_text}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "src/config/identity.h names no ${field}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

foreach(field product_name version_text identifier publisher publisher_address description package_name deep_link_scheme
              frontend_folder)
  string(TOUPPER ${field} upper)
  zuvo_identity_text_field(${field} ZUVO_${upper})
endforeach()
if(NOT ZUVO_VERSION_TEXT MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "src/config/identity.h: version_text ${ZUVO_VERSION_TEXT} is not MAJOR.MINOR.PATCH")
endif()
set(ZUVO_VERSION_MAJOR ${CMAKE_MATCH_1})
set(ZUVO_VERSION_MINOR ${CMAKE_MATCH_2})
set(ZUVO_VERSION_PATCH ${CMAKE_MATCH_3})
get_filename_component(ZUVO_FRONTEND_FOLDER "${ZUVO_FRONTEND_FOLDER}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR}/src)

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
