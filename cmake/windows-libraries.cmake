# The Windows build's libraries: ICU, libsodium, libzip and Brotli cross-built from Debian's source
# packages by tools/build-windows-libraries.sh into a cache outside the build tree (built once per
# version, reused after), zlib from Debian's mingw package, the JSON library's headers from the
# host. They get the target names that cmake/dependencies.cmake gives their native builds, so that
# both builds link the same names.
set(zuvo_windows_library_list ${CMAKE_BINARY_DIR}/windows-libraries.cmake)
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/build-windows-libraries.sh ${zuvo_windows_library_list}
  RESULT_VARIABLE zuvo_windows_libraries_built)
if(NOT zuvo_windows_libraries_built EQUAL 0)
  message(FATAL_ERROR "the Windows libraries could not be built (tools/build-windows-libraries.sh)")
endif()
include(${zuvo_windows_library_list})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/build-windows-libraries.sh)

# zuvo_windows_library(<target> <prefix> <library files...> [DEFINITIONS ...] [LINK ...])
function(zuvo_windows_library target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES;DEFINITIONS;LINK")
  list(TRANSFORM arg_FILES PREPEND ${prefix}/lib/)
  list(POP_FRONT arg_FILES first)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${first}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINITIONS}"
    INTERFACE_LINK_LIBRARIES "${arg_FILES};${arg_LINK}")
endfunction()

# ICU's common library with its data library (the UTS #46 data alone); U_STATIC_IMPLEMENTATION
# makes the headers declare static symbols rather than DLL imports.
zuvo_windows_library(ICU::uc ${zuvo_windows_library_icu} FILES libsicuuc.a libsicudt.a
                     DEFINITIONS U_STATIC_IMPLEMENTATION LINK advapi32)
zuvo_windows_library(PkgConfig::SODIUM ${zuvo_windows_library_libsodium} FILES libsodium.a
                     DEFINITIONS SODIUM_STATIC LINK advapi32)
zuvo_windows_library(PkgConfig::LIBZIP ${zuvo_windows_library_libzip} FILES libzip.a
                     DEFINITIONS ZIP_STATIC LINK ${CMAKE_FIND_ROOT_PATH}/lib/libz.a advapi32)
zuvo_windows_library(PkgConfig::BROTLI ${zuvo_windows_library_brotli}
                     FILES libbrotlidec-static.a libbrotlienc-static.a libbrotlicommon-static.a)

# The JSON library is header-only: its headers are taken from the host, and nothing else.
set(zuvo_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${zuvo_host_headers})
file(CREATE_LINK /usr/include/nlohmann ${zuvo_host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zuvo_host_headers})
