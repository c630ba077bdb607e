# What `cmake --install` puts where, the menu entry, the manuals and the
# shell completion, and the Debian package CPack makes of it all
# (`cmake --build build --target package`, or `cpack -G DEB` in the build).
#
#   bin/                          quorvan, Quorvan_Analysis
#   lib/.../quorvan/              libTessaly.so, which only the programs open
#   share/quorvan/                the shipped read-only data: Config.ini (the
#                                 defaults a user's own settings are made from),
#                                 skins, report templates, map page, help page,
#                                 default device configuration, sample address
#                                 and fuel databases, sample logs
#   share/applications, share/metainfo, share/icons, share/man/man1,
#   share/bash-completion/completions
set(QUORVAN_HOMEPAGE "https://quorvan.example.org" CACHE STRING "The project's web address (AppStream, package)")
set(QUORVAN_MAINTAINER "Quorvan Analysis maintainers <maintainers@quorvan.example.org>" CACHE STRING
  "The Debian package's maintainer")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(made ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS quorvan Quorvan_Analysis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Tessaly LIBRARY DESTINATION ${QUORVAN_LIBRARY_INSTALL_DIR})
set_target_properties(Tessaly PROPERTIES INSTALL_RPATH "")  # it needs no search path of its own

# All of data/ but the address database's source table and the icons (which
# go to the icon theme).
install(DIRECTORY data/ DESTINATION ${QUORVAN_DATA_INSTALL_DIR}
  PATTERN gis EXCLUDE
  PATTERN icons EXCLUDE)

# The menu entry with its icon, drawn by the skin generator (data/icons).
configure_file(${packaging}/quorvan.desktop.in ${made}/${QUORVAN_APP_ID}.desktop @ONLY)
configure_file(${packaging}/quorvan.metainfo.xml.in ${made}/${QUORVAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${made}/${QUORVAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${made}/${QUORVAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/quorvan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUORVAN_APP_ID}.svg)
file(GLOB icons RELATIVE ${CMAKE_SOURCE_DIR}/data/icons ${CMAKE_SOURCE_DIR}/data/icons/quorvan-*.png)
foreach(icon IN LISTS icons)
  string(REGEX REPLACE "quorvan-([0-9]+)\\.png" "\\1" size ${icon})
  install(FILES data/icons/${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${QUORVAN_APP_ID}.png)
endforeach()

# The manuals, from the programs' own --help and --version.
set(manuals)
foreach(program quorvan Quorvan_Analysis)
  if(program STREQUAL quorvan)
    set(summary "driving reports from the GPS logs of a car dash camera, on the command line")
    set(see_also Quorvan_Analysis)
  else()
    set(summary "driving reports from the GPS logs of a car dash camera, in a window")
    set(see_also quorvan)
  endif()
  set(manual ${made}/${program}.1)
  add_custom_command(OUTPUT ${manual}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUT=${manual} "-DSUMMARY=${summary}"
      -DSEE_ALSO=${see_also} -P ${CMAKE_SOURCE_DIR}/cmake/MakeManual.cmake
    COMMAND gzip -9n -c ${manual} > ${manual}.gz
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/MakeManual.cmake
    COMMENT "Writing the manual ${program}(1)")
  list(APPEND manuals ${manual}.gz)
endforeach()
add_custom_target(manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${packaging}/quorvan.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME quorvan)

# Debian wants the copyright and a compressed changelog in the package's doc folder.
set(changelog ${made}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n -c ${packaging}/changelog > ${changelog}
  DEPENDS ${packaging}/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${changelog})
install(FILES ${packaging}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvan)

# The Debian package: Debian's shared libraries as dpkg-shlibdeps finds them,
# and what the programs load by name or by path.
get_property(map_packages GLOBAL PROPERTY QUORVAN_PACKAGE_DEPENDS)
get_filename_component(libzip_dir ${pkgcfg_lib_LIBZIP_zip} DIRECTORY)
execute_process(COMMAND dpkg-query -S ${libzip_dir}/${QUORVAN_LIBZIP_FILE}
  OUTPUT_VARIABLE libzip_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^([^:]+):.*" "\\1" libzip_package "${libzip_owner}")
if(NOT libzip_package)
  set(libzip_package libzip4)
endif()
set(depends
  ${libzip_package}            # bound by name when a workbook is opened
  libqt6webenginecore6-bin     # the map's web engine process
  fonts-noto-cjk               # the skins' face
  ${map_packages})
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvan)
set(CPACK_PACKAGE_VENDOR "Quorvan Analysis")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVAN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driving reports from the GPS logs of a car dash camera")
set(CPACK_PACKAGE_DESCRIPTION "\
Quorvan Analysis turns the GPS logs of a car dash camera into driving
reports: distance driven, drives, stops, sudden acceleration and braking,
over-speed stretches and fuel economy, each event with a street address from
an offline address database.
.
The package holds the desktop program Quorvan_Analysis, with its map and
printed and spreadsheet reports, and the quorvan command, which runs the same
analysis for batch work and scripts and writes the tables as CSV or JSON and
the track for map tools (GPX, KML, GeoJSON).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVAN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
