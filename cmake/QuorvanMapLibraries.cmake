# The map page's script libraries come from the system's packages. The build
# copies each into a folder of its name beside the page (build/data/map/NAME,
# with the package's licence), so that the build tree runs on its own; an
# installed program links that folder to the package's own instead, and the
# Debian package depends on the package, which keeps it up to date.
#
#   quorvan_map_library(NAME DIR folder PACKAGES debian-package... FILES file-or-folder...)
#
# NAME is the folder the page loads the library from ("leaflet/leaflet.js"),
# DIR the system's folder of it, which the PACKAGES fill (Debian keeps a
# library's plug-ins in the library's folder). The copy carries the first
# package's licence as LICENSE and every other's as LICENSE.PLUGIN (the
# package's name without "libjs-NAME.": LICENSE.markercluster). The
# target map_library makes every library's copy.
if(NOT TARGET map_library)
  add_custom_target(map_library ALL)
endif()

function(quorvan_map_library name)
  cmake_parse_arguments(ML "" "DIR" "PACKAGES;FILES" ${ARGN})
  set(to ${CMAKE_BINARY_DIR}/data/map/${name})
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${to})
  set(sources)
  foreach(file IN LISTS ML_FILES)
    if(IS_DIRECTORY ${ML_DIR}/${file})
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${ML_DIR}/${file} ${to}/${file})
    else()
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${ML_DIR}/${file} ${to}/${file})
      list(APPEND sources ${ML_DIR}/${file})
    endif()
  endforeach()
  list(GET ML_PACKAGES 0 library)
  foreach(package IN LISTS ML_PACKAGES)
    string(REGEX REPLACE "^libjs-(${name}\\.)?" "LICENSE." licence ${package})
    if(package STREQUAL library)
      set(licence LICENSE)
    endif()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/${package}/copyright ${to}/${licence})
  endforeach()
  list(GET ML_FILES 0 first)
  add_custom_command(OUTPUT ${to}/${first} ${commands} DEPENDS ${sources}
    COMMENT "Copying the map's script library ${name}")
  add_custom_target(map_library_${name} DEPENDS ${to}/${first})
  add_dependencies(map_library map_library_${name})

  # Installed: a link to the package's folder, relative when both are under
  # the prefix (as Debian wants links within /usr).
  install(CODE "
    set(map \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUORVAN_DATA_INSTALL_DIR}/map\")
    set(target \"${ML_DIR}\")
    string(FIND \"${ML_DIR}\" \"\${CMAKE_INSTALL_PREFIX}/\" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${QUORVAN_DATA_INSTALL_DIR}/map\" \"${ML_DIR}\")
    endif()
    file(MAKE_DIRECTORY \"\${map}\")
    file(REMOVE_RECURSE \"\${map}/${name}\")
    message(STATUS \"Linking: \${map}/${name} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${map}/${name}\" SYMBOLIC)")
  set_property(GLOBAL APPEND PROPERTY QUORVAN_PACKAGE_DEPENDS ${ML_PACKAGES})
endfunction()
