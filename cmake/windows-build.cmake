# The Windows build: the Windows backend of the operating-system services, the pieces of the
# program's logic that run before the main window, and the executable with its resources. The
# embedded web view for Windows cannot be built here, so neither can the main window nor what
# needs it.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# Everything linked statically: the programs run from any folder, under Wine too.
add_link_options(-static)

# The JSON library is header-only: its headers are taken from the host, and nothing else.
set(zuvo_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${zuvo_host_headers})
file(CREATE_LINK /usr/include/nlohmann ${zuvo_host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zuvo_host_headers})

# The support libraries that need nothing the cross build lacks, and the framework's core, defined
# where the native build defines them.
find_package(Threads REQUIRED)
add_subdirectory(support)
add_subdirectory(framework)

# The rules under framework/win32/rules come with the framework core.
file(GLOB zuvo_win32_sources CONFIGURE_DEPENDS framework/win32/*.cpp)
add_library(zuvo_framework_win32 STATIC ${zuvo_win32_sources})
target_include_directories(zuvo_framework_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(zuvo_framework_win32 PUBLIC zuvo_framework zuvo_support_json shell32 ole32 uuid advapi32 user32 gdi32)

add_library(zuvo_program_windows STATIC
  src/single_instance/hand_over_payload.cpp src/single_instance/instance_probe.cpp
  src/config/configuration.cpp src/config/icon_pixels.cpp src/config/default_icon_windows.cpp
  src/config/data_folders.cpp src/update/installer_command.cpp src/startup/run.cpp)
target_link_libraries(zuvo_program_windows PUBLIC zuvo_framework_win32)

# The resources take the identity from the one place it is written (cmake/identity.cmake).
set(ZUVO_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/zuvo-desktop.manifest)
configure_file(packaging/windows/zuvo-desktop.rc.in ${CMAKE_BINARY_DIR}/generated/zuvo-desktop.rc @ONLY)

# The GUI entry is found by name among the program's own exports.
add_executable(zuvo-desktop WIN32 src/main_windows.cpp src/startup/gui_entry_windows.cpp
               ${CMAKE_BINARY_DIR}/generated/zuvo-desktop.rc)
target_link_libraries(zuvo-desktop PRIVATE zuvo_program_windows)
target_link_options(zuvo-desktop PRIVATE -municode)
set_target_properties(zuvo-desktop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(cmake/windows-installer.cmake)

if(ZUVO_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/win32)
endif()
