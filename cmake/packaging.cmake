# What `cmake --install build --prefix PREFIX` puts where, and the Debian
# package that `cpack -G DEB` makes from the same rules (run in the build
# folder).
#
#   PREFIX/bin/sdconv, QVflow, sdview    the programs
#   PREFIX/bin/qv-install                 the installer: the build tree's
#                                         bin/install, renamed, because
#                                         /usr/bin/install is the system's
#                                         own file-copying command
#   PREFIX/lib/qv-tools/qvflow-layout.so  QVflow's graph layout module
#   PREFIX/share/man/man1/*.1.gz          their manual pages
#   PREFIX/share/qv-tools/samples/...     the sample designs, templates and
#                                         installation script
#   PREFIX/share/qv-tools/design.schema.json  the JSON form of a design
#   PREFIX/share/doc/qv-tools/README.md
include(GNUInstallDirs)
set(QV_DATADIR ${CMAKE_INSTALL_DATADIR}/qv-tools)

install(TARGETS sdconv QVflow sdview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# QVflow's graph layout module, where the program looks for it: beside bin/.
install(TARGETS qvflow_layout LIBRARY DESTINATION ${QV_LAYOUT_MODULE_DIR})
install(PROGRAMS $<TARGET_FILE:install_prog> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME qv-install)
# A renamed program is installed as a plain file: strip it as the targets
# are when stripping was asked for (cmake --install --strip, the package).
if(CMAKE_STRIP)
  install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qv-install\")
  endif()")
endif()

# The pages go out compressed, as Debian's policy asks and man reads them
# (gzip -n: no name or time stamp inside, so the same page gives the same
# bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_gz "")
foreach(page sdconv.1 QVflow.1 qv-install.1 sdview.1)
  set(src ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${src}.gz COMMAND ${GZIP_PROGRAM} -9nkf ${src} DEPENDS ${src}
                     COMMENT "Compressing the manual page ${page}")
  list(APPEND man_gz ${src}.gz)
  install(FILES ${src}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_gz})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION ${QV_DATADIR}/samples)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/design.schema.json)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/design.schema.json DESTINATION ${QV_DATADIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qv-tools)

# The Debian package.  The library dependencies come from dpkg-shlibdeps
# over the installed programs, never from a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QV tools")
# The synopsis line stays under 80 characters, as Debian's tools ask.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QV application generator tools for Linux terminals")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Console programs of the QV application generator for Linux terminals.\n\
sdconv converts design files of every older layout into the current one and\n\
writes their data dictionaries; QVflow checks, lists and cross-references\n\
templates and template libraries; qv-install runs an installation script;\n\
sdview shows designs as their screens, as text, as a web page or as JSON.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QV tools developers <qv-tools@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
