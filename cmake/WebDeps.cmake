# The libraries of the browser build, from the prefix scripts/build-web-deps.sh fills, under the
# names the desktop build gives the system's: the engine and the game link them the same way.

set(BEDROCKLY_WEB_DEPS "" CACHE PATH "The prefix of the libraries built for the browser (scripts/build-web-deps.sh)")
if(NOT BEDROCKLY_WEB_DEPS OR NOT EXISTS "${BEDROCKLY_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "the browser build needs -DBEDROCKLY_WEB_DEPS=<prefix> from scripts/build-web-deps.sh; scripts/build-web.sh passes it")
endif()

# The page has no test runner, benchmarks or host of another language.
set(BEDROCKLY_TESTS OFF CACHE BOOL "" FORCE)
set(BEDROCKLY_BENCH OFF CACHE BOOL "" FORCE)

find_package(Threads REQUIRED)

function(web_library name)
  cmake_parse_arguments(W "" "" "LIBS;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files "")
  foreach(lib ${W_LIBS})
    list(APPEND files "${BEDROCKLY_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${files} ${W_DEPS})
  # Others' headers: their warnings are not the game's.
  target_include_directories(${name} SYSTEM INTERFACE "${BEDROCKLY_WEB_DEPS}/include/SDL2" "${BEDROCKLY_WEB_DEPS}/include")
endfunction()

web_library(SQLite::SQLite3 LIBS sqlite3)
web_library(PkgConfig::SDL2_CORE LIBS SDL2_ttf freetype SDL2)
web_library(PkgConfig::SDL2 LIBS SDL2_image DEPS PkgConfig::SDL2_CORE)
web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer DEPS PkgConfig::SDL2_CORE)
set(SDL2_IMAGE_INCLUDE_DIRS "${BEDROCKLY_WEB_DEPS}/include/SDL2")
set(SDL2_MIXER_INCLUDE_DIRS "${BEDROCKLY_WEB_DEPS}/include/SDL2")
