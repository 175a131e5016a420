# One library per folder of the game, each naming the folders it builds on; an include that
# reaches a folder outside that list fails the build, so the layering cannot erode unnoticed.

set(BEDROCKLY_GAME_FOLDERS core data player bridge game upgrade scenes center app)

# game_layer(<name> [FOLDER folder CLASSES Class...] [DEPS name...] [HEADERS folder/File.h...])
#   FOLDER   with CLASSES: a library of only those classes' file pairs of a folder, for pieces
#            that several layers above share while the rest of their folder stands above those
#            layers (the coin/star bar and the message pop-up of the mining screen, which the
#            research centre and its screens show too). The folder's own library leaves them out.
#   DEPS     libraries this one links and whose headers it may include; what they may include
#            comes with them.
#   HEADERS  single headers of other folders that may be included without linking them: the
#            interfaces through which a pop-up calls back into the scene that owns it.
function(game_layer folder)
  cmake_parse_arguments(L "" "FOLDER" "DEPS;HEADERS;CLASSES" ${ARGN})
  set(target game_${folder})
  set(own_headers "")
  if(L_FOLDER)
    set(sources "")
    set(headers "")
    foreach(class ${L_CLASSES})
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${L_FOLDER}/${class}.cpp)
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${L_FOLDER}/${class}.h)
      list(APPEND own_headers ${L_FOLDER}/${class}.h)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY GAME_LAYER_CLAIMED_${L_FOLDER} ${sources} ${headers})
    set(checked_files ${sources} ${headers})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    get_property(claimed GLOBAL PROPERTY GAME_LAYER_CLAIMED_${folder})
    if(claimed)
      list(REMOVE_ITEM sources ${claimed})
      list(REMOVE_ITEM headers ${claimed})
    endif()
    set(checked_files ${sources} ${headers})
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC engine_core)

  if(L_FOLDER)
    set(allowed "")
  else()
    set(allowed ${folder})
  endif()
  set(allowed_headers ${L_HEADERS} ${own_headers})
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

  layer_check_files(${target} "${checked_files}" "${allowed}" "${allowed_headers}")
endfunction()

# Runs the include check of the files in `dirs` before `target` builds.
function(layer_check target dirs allowed allowed_headers)
  set(files "")
  foreach(dir ${dirs})
    file(GLOB dir_files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${dir_files})
  endforeach()
  layer_check_files(${target} "${files}" "${allowed}" "${allowed_headers}")
endfunction()

# Runs the include check of `files` before `target` builds.
function(layer_check_files target files allowed allowed_headers)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers-checked)
  string(REPLACE ";" "," dirs_arg "${files}")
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
