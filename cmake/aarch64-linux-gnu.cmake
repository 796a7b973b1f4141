# Debian's aarch64 cross toolchain (g++-aarch64-linux-gnu) against the arm64
# libraries of Debian's multiarch (/usr/lib/aarch64-linux-gnu); the programs
# run under qemu-user. Used by scripts/cross-test aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps both architectures under /usr: the search finds the arm64
# libraries by CMAKE_LIBRARY_ARCHITECTURE, and the cross compiler puts
# /usr/include/aarch64-linux-gnu before /usr/include by itself. Programs
# (javac, python, dot) are the build machine's. The libraries Debian cannot
# install beside the build machine's own come first, unpacked by
# scripts/deps --cross aarch64 (CROSS_UNPACKED).
set(LIECHAT_CROSS_UNPACKED ${CMAKE_CURRENT_LIST_DIR}/../build-aarch64/unpacked)
get_filename_component(LIECHAT_CROSS_UNPACKED ${LIECHAT_CROSS_UNPACKED} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${LIECHAT_CROSS_UNPACKED} /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} ${LIECHAT_CROSS_UNPACKED}/usr/lib/pkgconfig:${LIECHAT_CROSS_UNPACKED}/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)

# ctest (and gtest_discover_tests) start the test programs through qemu-user,
# on multiarch's arm64 C library (/lib/ld-linux-aarch64.so.1 and its libc).
# Not -L /usr/aarch64-linux-gnu: that takes the cross toolchain's loader,
# which then loads multiarch's libc.so.6 of another Debian revision, and
# threads and fork hang there.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

