# The browser build (emcmake cmake ... -DKESTRUN_WEB_PREFIX=DIR): the libraries
# come from tools/build-web.sh's cache under the names the desktop build finds
# them by, OpenAL, GL and fetch from Emscripten itself.
set(KESTRUN_WEB_PREFIX "" CACHE PATH "Where tools/build-web.sh installed the browser's libraries")
if(NOT EXISTS "${KESTRUN_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KESTRUN_WEB_PREFIX must name the library cache of tools/build-web.sh")
endif()
set(P "${KESTRUN_WEB_PREFIX}")

function(kestrun_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${P}/include;${P}/include/SDL2"
                                           INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
kestrun_web_library(PkgConfig::SDL2 "${P}/lib/libSDL2.a")
kestrun_web_library(PkgConfig::SDL2_IMAGE "${P}/lib/libSDL2_image.a;${P}/lib/libSDL2.a")
kestrun_web_library(PkgConfig::SDL2_TTF "${P}/lib/libSDL2_ttf.a;${P}/lib/libfreetype.a;${P}/lib/libz.a;${P}/lib/libSDL2.a")
kestrun_web_library(PkgConfig::BOX2D "${P}/lib/libbox2d.a")
kestrun_web_library(ZLIB::ZLIB "${P}/lib/libz.a")
kestrun_web_library(PkgConfig::OPENAL "-lopenal")
kestrun_web_library(PkgConfig::CURL "")
kestrun_web_library(Threads::Threads "")
kestrun_web_library(nlohmann_json::nlohmann_json "")

# Data is packed into the page's file system at /data.
set(KESTRUN_SOURCE_DATA_DIR "/data")
set(KESTRUN_INSTALL_DATA_DIR "/data")

# The routines and the scene loader throw and catch: with wasm's own exceptions,
# not through JavaScript at every call that might throw.
# EM_ASM blocks name their arguments $0, $1; clang 14 finds the coroutines only in
# the experimental namespace, says so, and takes a routine that starts itself
# anew for endless recursion.
add_compile_options(-fwasm-exceptions -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments
  -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
add_link_options(-fwasm-exceptions)
