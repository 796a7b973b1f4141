# simdjson for a cross build. Debian's libsimdjson-dev cannot be installed for
# two architectures at once (it is not Multi-Arch: same), so the target's
# shared library (libsimdjson14:arm64) goes with the build machine's header:
# simdjson.h is one header for every architecture, choosing its kernels
# (NEON on aarch64) when it is compiled.
find_library(SIMDJSON_CROSS_LIBRARY NAMES libsimdjson.so.14 REQUIRED)
find_path(SIMDJSON_CROSS_INCLUDE simdjson.h REQUIRED)
find_package(Threads REQUIRED)
add_library(simdjson::simdjson SHARED IMPORTED)
set_target_properties(simdjson::simdjson PROPERTIES
  IMPORTED_LOCATION ${SIMDJSON_CROSS_LIBRARY}
  INTERFACE_COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1
  INTERFACE_INCLUDE_DIRECTORIES ${SIMDJSON_CROSS_INCLUDE}
  INTERFACE_LINK_LIBRARIES Threads::Threads)
set(simdjson_FOUND TRUE)
