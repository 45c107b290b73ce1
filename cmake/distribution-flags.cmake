# The flags Debian builds its packages with (dpkg-buildflags), for the optimised builds of the
# Linux programs: stack protector, fortified C library calls (which need the optimiser), format
# checks, full RELRO (every relocation resolved at load time, then read-only), and no path of the
# build machine in the binaries, so that two trees of the same source build the same bytes.
# Sanitizer and fuzzer builds keep their own instrumentation; the Windows build its own flags.
if(WIN32 OR ZUVO_FUZZ OR ZUVO_SANITIZE)
  return()
endif()
set(zuvo_optimised $<NOT:$<CONFIG:Debug>>)
add_compile_options(
  "$<${zuvo_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  "$<${zuvo_optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security;-Wdate-time>"
  # The last map that matches wins: the build tree (which may lie inside the source tree) last.
  "$<${zuvo_optimised}:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.;-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
add_link_options("$<${zuvo_optimised}:LINKER:-z,relro;LINKER:-z,now>")
