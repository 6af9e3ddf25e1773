# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it. Each
# program gets a man page (section 6) and a desktop entry, both from one template in packaging/,
# and its icon in the hicolor sizes that tools/make_pictures cut from a capture.
include(GNUInstallDirs)

set(packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(zuzad_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zuzad)
find_program(GZIP_PROGRAM gzip REQUIRED)

# install_program(name OTHER other SUMMARY text GENERIC_NAME text DESCRIPTION roff FILES roff)
function(install_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OTHER;SUMMARY;GENERIC_NAME;DESCRIPTION;FILES" "")
  set(PROGRAM ${name})
  string(TOUPPER ${name} PROGRAM_UPPER)
  set(VERSION ${PROJECT_VERSION})
  set(OTHER ${ARG_OTHER})
  set(SUMMARY ${ARG_SUMMARY})
  set(GENERIC_NAME ${ARG_GENERIC_NAME})
  set(DESCRIPTION ${ARG_DESCRIPTION})
  set(FILES ${ARG_FILES})
  set(out ${CMAKE_BINARY_DIR}/packaging)
  configure_file(${packaging_dir}/program.6.in ${out}/${name}.6 @ONLY)
  configure_file(${packaging_dir}/program.desktop.in ${out}/${name}.desktop @ONLY)
  # gzip -n: no name or time stamp, so the package is the same from build to build.
  add_custom_command(OUTPUT ${out}/${name}.6.gz
                     COMMAND ${GZIP_PROGRAM} -9nc ${out}/${name}.6 > ${out}/${name}.6.gz
                     DEPENDS ${out}/${name}.6 VERBATIM)
  add_custom_target(${name}_man_page ALL DEPENDS ${out}/${name}.6.gz)

  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${out}/${name}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${out}/${name}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging_dir}/icons/${size}x${size}/${name}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endfunction()

install_program(joinform OTHER idledrift GENERIC_NAME "Membership form"
  SUMMARY "fill in ZUZAD's membership application, with its tune"
  DESCRIPTION [=[
.B joinform
asks for six answers on its form page, then moves sideways to an essay page of eight lines,
with its tune on the FM card throughout.
Type each answer and press Enter; the redo question takes Y to start over.
At the end the answers are written to
.I zuzad!.app
in the current directory.]=]
  FILES [=[
.SH FILES
.TP
.I zuzad!.app
The application, written to the program's current directory (see
.BR \-\-dir ).
]=])

install_program(idledrift OTHER joinform GENERIC_NAME "Snow effect"
  SUMMARY "snow falling through a raster colour band"
  DESCRIPTION [=[
.B idledrift
lets snow fall and drift on the ground under a colour band that the raster changes line by
line, until a key is pressed.]=])

install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md ${CMAKE_CURRENT_LIST_DIR}/../LICENSE
              ${CMAKE_CURRENT_LIST_DIR}/../THIRD-PARTY
        DESTINATION ${zuzad_doc_dir})
# The README's pictures, where its links find them.
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../docs/ DESTINATION ${zuzad_doc_dir}/docs
        FILES_MATCHING PATTERN "*.png")
# Debian looks for the licences in one file of this name.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE project_licence)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../THIRD-PARTY third_party_licences)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/copyright "${project_licence}\n${third_party_licences}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${zuzad_doc_dir})

set(CPACK_PACKAGE_NAME zuzad)
set(CPACK_PACKAGE_VENDOR "the ZUZAD port contributors")
set(CPACK_PACKAGE_CONTACT "the ZUZAD port contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "joinform and idledrift of the group ZUZAD on a simulated PC")
# The summary above is the package's first line; cpack indents these under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two small DOS programs of the group ZUZAD: joinform, a membership
application form in 256-colour VGA with a tune on an OPL2 FM card, and
idledrift, a snow effect with a raster colour band. They run on a
simulated PC of their own, in a window with sound or headless.
libpng, zlib and the GNU C++ library are built into the programs; their
licences are in the copyright file.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
