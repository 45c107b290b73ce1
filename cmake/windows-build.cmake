# The Windows build's settings: the program with its main window on WebView2 (the SDK restored at
# a pinned version: cmake/webview2-sdk.cmake), built from the same source lists as the Linux
# build; the libraries cross-built from Debian's sources (cmake/windows-libraries.cmake); the
# asset packer built for the machine that builds.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# Everything linked statically: the programs run from any folder, under Wine too.
add_link_options(-static)

find_package(Threads REQUIRED)
include(cmake/windows-libraries.cmake)
include(cmake/webview2-sdk.cmake)

# The asset packer runs during the build, so it is a program of this machine: compiled with the
# host's compiler against the host's Brotli, whenever its source changes.
set(ZUVO_HOST_ASSET_PACKER ${CMAKE_BINARY_DIR}/host-tools/zuvo-asset-packer)
set(zuvo_asset_packer_source ${CMAKE_SOURCE_DIR}/tools/asset-packer/asset_packer.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zuvo_asset_packer_source})
if(NOT EXISTS ${ZUVO_HOST_ASSET_PACKER} OR ${zuvo_asset_packer_source} IS_NEWER_THAN ${ZUVO_HOST_ASSET_PACKER})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)
  execute_process(
    COMMAND c++ -std=c++20 -O2 -Wall -Wextra -Werror ${zuvo_asset_packer_source} -o ${ZUVO_HOST_ASSET_PACKER}
            -lbrotlienc -lbrotlicommon
    RESULT_VARIABLE zuvo_asset_packer_built)
  if(NOT zuvo_asset_packer_built EQUAL 0)
    message(FATAL_ERROR "the asset packer could not be built for this machine")
  endif()
endif()
