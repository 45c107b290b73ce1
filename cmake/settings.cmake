# Build settings: every value the program runs with is fixed here and generated into one header.
set(ZUVO_DESKTOP_ORIGIN "https://app.zuvojourneys.com" CACHE STRING "Planner origin: https, host, no path, no trailing slash")
set(ZUVO_QA_ORIGIN "https://qa.zuvojourneys.com" CACHE STRING "QA planner origin")
set(ZUVO_UPDATE_ENDPOINT "https://releases.zuvojourneys.com/desktop/latest.json" CACHE STRING "Release manifest URL template")
set(ZUVO_UPDATE_PUBKEY_FILE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/release-key.pub" CACHE FILEPATH "minisign public key file of the publisher")
set(ZUVO_INSTALLER_KIND "nsis" CACHE STRING "Installer kind the program is shipped in: nsis, msi, deb, rpm, appimage")
set(ZUVO_UPDATE_PACKAGE_LIMIT_MIB "512" CACHE STRING "Largest update package the updater downloads, in MiB")
# A package of the system's own kind is updated by the system's package manager: such a build
# never checks for, downloads or starts an update itself.
if(ZUVO_INSTALLER_KIND MATCHES "^(deb|rpm)$")
  set(ZUVO_SELF_UPDATE_LITERAL false)
else()
  set(ZUVO_SELF_UPDATE_LITERAL true)
endif()
set(ZUVO_TEST_TRUST_CERT_FILE "" CACHE FILEPATH "Test and demo builds only: PEM certificate trusted for loopback hosts")
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(zuvo_default_target "windows")
else()
  set(zuvo_default_target "linux")
endif()
set(ZUVO_UPDATE_TARGET "${zuvo_default_target}" CACHE STRING "Update platform target name")
set(ZUVO_UPDATE_ARCH "${CMAKE_SYSTEM_PROCESSOR}" CACHE STRING "Update platform architecture name")

# The update key travels as the Base64 of the whole minisign public-key file (one line).
execute_process(COMMAND base64 -w0 "${ZUVO_UPDATE_PUBKEY_FILE}"
  OUTPUT_VARIABLE ZUVO_UPDATE_PUBKEY RESULT_VARIABLE _zuvo_b64)
if(NOT _zuvo_b64 EQUAL 0)
  message(FATAL_ERROR "cannot read the update key ${ZUVO_UPDATE_PUBKEY_FILE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZUVO_UPDATE_PUBKEY_FILE}")

set(ZUVO_TEST_TRUST_CERT "")
if(ZUVO_TEST_TRUST_CERT_FILE)
  file(READ "${ZUVO_TEST_TRUST_CERT_FILE}" ZUVO_TEST_TRUST_CERT)
endif()

# Quote a value as a C++ raw string literal for the generated header.
function(zuvo_cxx_literal out value)
  set(${out} "R\"zuvo(${value})zuvo\"" PARENT_SCOPE)
endfunction()
foreach(v ZUVO_DESKTOP_ORIGIN ZUVO_QA_ORIGIN ZUVO_UPDATE_ENDPOINT ZUVO_UPDATE_PUBKEY ZUVO_INSTALLER_KIND
          ZUVO_TEST_TRUST_CERT ZUVO_UPDATE_TARGET ZUVO_UPDATE_ARCH)
  zuvo_cxx_literal(${v}_LITERAL "${${v}}")
endforeach()
if(NOT ZUVO_UPDATE_PACKAGE_LIMIT_MIB MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "ZUVO_UPDATE_PACKAGE_LIMIT_MIB must be a positive number of MiB")
endif()
configure_file(cmake/build_settings.h.in "${CMAKE_BINARY_DIR}/generated/build_settings.h" @ONLY)
