# One library per folder of the game, each naming the folders it builds on; an include that
# reaches a folder outside that list fails the build, so the layering cannot erode unnoticed.

set(BEDROCKLY_GAME_FOLDERS core data player bridge widgets game upgrade scenes center app)

# game_layer(<folder> [DEPS folder...])
#   The library of every source of the folder. DEPS are the folders it builds on: it links their
#   libraries and may include their headers, and what they may include comes with them. There is no
#   other way in: a folder that needs a piece of a folder above needs that piece moved down.
function(game_layer folder)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  set(target game_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC engine_core)

  set(allowed ${folder})
  foreach(dep ${L_DEPS})
    if(NOT TARGET game_${dep})
      message(FATAL_ERROR "game_layer(${folder}): ${dep} must be declared before the folders that build on it")
    endif()
    target_link_libraries(${target} PUBLIC game_${dep})
    get_property(dep_allowed GLOBAL PROPERTY GAME_LAYER_ALLOWED_${dep})
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY GAME_LAYER_ALLOWED_${folder} ${allowed})

  layer_check_files(${target} "${sources};${headers}" "${allowed}")
endfunction()

# Runs the include check of the files in `dirs` before `target` builds.
function(layer_check target dirs allowed)
  set(files "")
  foreach(dir ${dirs})
    file(GLOB dir_files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${dir_files})
  endforeach()
  layer_check_files(${target} "${files}" "${allowed}")
endfunction()

# Runs the include check of `files` before `target` builds.
function(layer_check_files target files allowed)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers-checked)
  string(REPLACE ";" "," dirs_arg "${files}")
  string(REPLACE ";" "," allowed_arg "${allowed}")
  string(REPLACE ";" "," folders_arg "${BEDROCKLY_GAME_FOLDERS}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DDIRS=${dirs_arg}" "-DALLOWED=${allowed_arg}"
            "-DFOLDERS=${folders_arg}" -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
