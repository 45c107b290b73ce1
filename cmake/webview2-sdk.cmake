# The WebView2 SDK for the Windows window: the pinned NuGet package, restored and checked by
# tools/fetch-webview2-sdk.sh into a cache outside the build tree. Its header is used as a system
# header (it is not ours to warn about); its import and static libraries are MSVC's, so the program
# loads the loader DLL at run time instead, and the build copies the SDK's x64 loader beside it.
set(zuvo_webview2_sdk_file ${CMAKE_BINARY_DIR}/webview2-sdk.cmake)
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fetch-webview2-sdk.sh ${zuvo_webview2_sdk_file}
  OUTPUT_QUIET RESULT_VARIABLE zuvo_webview2_sdk_fetched)
if(NOT zuvo_webview2_sdk_fetched EQUAL 0)
  message(FATAL_ERROR "the WebView2 SDK could not be restored (tools/fetch-webview2-sdk.sh)")
endif()
include(${zuvo_webview2_sdk_file})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/fetch-webview2-sdk.sh ${CMAKE_SOURCE_DIR}/tools/webview2-sdk/webview2-sdk.csproj)

add_library(zuvo_webview2_sdk INTERFACE)
target_include_directories(zuvo_webview2_sdk SYSTEM INTERFACE
  ${ZUVO_WEBVIEW2_SDK}/build/native/include ${CMAKE_SOURCE_DIR}/cmake/webview2-shim)
set(ZUVO_WEBVIEW2_SDK_LOADER ${ZUVO_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll)
