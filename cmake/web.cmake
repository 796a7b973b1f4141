# The web build (scripts/web): emscripten (emcmake), against the libraries
# scripts/web built from Debian's sources into LIECHAT_WEB_PREFIX, and only
# those: emscripten's own SDL2 (its ports) would try to download.
set(LIECHAT_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the libraries built for the web")
if(NOT LIECHAT_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DLIECHAT_WEB_PREFIX (scripts/web build sets it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${LIECHAT_WEB_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${LIECHAT_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} "${LIECHAT_WEB_PREFIX}/lib/pkgconfig:${LIECHAT_WEB_PREFIX}/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
# Every library is static: what each needs in turn comes along.
set(PKG_CONFIG_ARGN --static)
set(ZLIB_ROOT ${LIECHAT_WEB_PREFIX})
# No JVM in a browser: the JNI host is left out as in a build without a JDK.
set(CMAKE_DISABLE_FIND_PACKAGE_Java ON)

# The game reports by exceptions; emscripten leaves catching them out unless asked.
add_compile_options(-fexceptions)
# Its clang 14 takes C++20 coroutines only through libc++'s experimental
# header (engine/base/std_compat.h), and says so at every co_await.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# SDL's audio calls these from its JavaScript; emscripten's own SDL port asks
# for them the same way. (From a file: CMake escapes a '$' in a link option twice.)
file(WRITE ${CMAKE_BINARY_DIR}/sdl_library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
add_link_options(-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl_library_funcs.json)
