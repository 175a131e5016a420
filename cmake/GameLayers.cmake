# One library per folder of the game, each naming the folders it builds on; an include that
# reaches a folder outside that list fails the build, so the layering cannot erode unnoticed.

set(BEDROCKLY_GAME_FOLDERS core data player bridge game upgrade scenes center app)

# game_layer(<folder> [DEPS folder...] [HEADERS folder/File.h...])
#   DEPS     folders whose libraries this one links and whose headers it may include; what they
#            may include comes with them.
#   HEADERS  single headers of other folders that may be included without linking them: the
#            interfaces through which a pop-up calls back into the scene that owns it.
function(game_layer folder)
  cmake_parse_arguments(L "" "" "DEPS;HEADERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  set(target game_${folder})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC engine_core)

  set(allowed ${folder})
  set(allowed_headers ${L_HEADERS})
  foreach(dep ${L_DEPS})
    if(NOT TARGET game_${dep})
      message(FATAL_ERROR "game_layer(${folder}): ${dep} must be declared before the folders that build on it")
    endif()
    target_link_libraries(${target} PUBLIC game_${dep})
    get_property(dep_allowed GLOBAL PROPERTY GAME_LAYER_ALLOWED_${dep})
    get_property(dep_headers GLOBAL PROPERTY GAME_LAYER_HEADERS_${dep})
    list(APPEND allowed ${dep_allowed})
    list(APPEND allowed_headers ${dep_headers})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  if(allowed_headers)
    list(REMOVE_DUPLICATES allowed_headers)
  endif()
  set_property(GLOBAL PROPERTY GAME_LAYER_ALLOWED_${folder} ${allowed})
  set_property(GLOBAL PROPERTY GAME_LAYER_HEADERS_${folder} ${allowed_headers})

  layer_check(${target} "${PROJECT_SOURCE_DIR}/${folder}" "${allowed}" "${allowed_headers}")
endfunction()

# Runs the include check of the files in `dirs` before `target` builds.
function(layer_check target dirs allowed allowed_headers)
  set(files "")
  foreach(dir ${dirs})
    file(GLOB dir_files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${dir_files})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers-checked)
  string(REPLACE ";" "," dirs_arg "${dirs}")
  string(REPLACE ";" "," allowed_arg "${allowed}")
  string(REPLACE ";" "," headers_arg "${allowed_headers}")
  string(REPLACE ";" "," folders_arg "${BEDROCKLY_GAME_FOLDERS}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DDIRS=${dirs_arg}" "-DALLOWED=${allowed_arg}" "-DHEADERS=${headers_arg}"
            "-DFOLDERS=${folders_arg}" -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
