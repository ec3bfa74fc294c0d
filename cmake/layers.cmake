# The layers of src/ as libraries of their own.
#
# Headers are included by their path below src/ ("model/key_code.h"), but no
# target has src/ itself on its include path: each layer's headers are seen
# through a folder of links in the build tree that holds that layer's headers
# and nothing else. A target therefore sees its own layer and the layers it
# links, and an include that runs back up the layers, or across into one not
# linked, fails to compile instead of passing by convention.

# zentaric_layer_headers(TARGET FOLDER [PATTERN GLOB])
#   Gives TARGET the headers of src/FOLDER (not its subfolders: win/ is a
#   layer of its own) that match GLOB (default *.h): PUBLIC for a library,
#   INTERFACE for a header-only one, PRIVATE for a program.
function(zentaric_layer_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PATTERN" "")
  if(NOT arg_PATTERN)
    set(arg_PATTERN "*.h")
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/${arg_PATTERN})
  # Made afresh at every configure, so a header removed from the layer is
  # gone here too.
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# zentaric_layer(TARGET FOLDER)
#   The layer src/FOLDER: a static library of its *.cpp files, or a
#   header-only one where it has none, with its headers as above. The layers
#   it may use are linked by the caller, PUBLIC where its headers include
#   them.
function(zentaric_layer target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} INTERFACE)
  endif()
  zentaric_layer_headers(${target} ${folder})
endfunction()

# zentaric_linked_libraries(OUT TARGET)
#   The static libraries built here that TARGET links, directly or through
#   others: what the fuzz tree instruments.
function(zentaric_linked_libraries out target)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      # PRIVATE links of a static library reach its users as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(static)
  foreach(library IN LISTS seen)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND static ${library})
    endif()
  endforeach()
  set(${out} ${static} PARENT_SCOPE)
endfunction()
