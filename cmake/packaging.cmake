# What `cmake --install build --prefix PREFIX` puts where, and the Debian
# package that `cpack -G DEB` makes from the same rules (run in the build
# folder).
#
#   PREFIX/bin/sdconv, QVflow, sdview,   the programs
#              qv-language-server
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
#   PREFIX/share/doc/qv-tools/copyright   the licence (LICENSE) in Debian's
#                                         machine-readable form
#   PREFIX/share/doc/qv-tools/changelog.gz  docs/changelog, compressed
#   PREFIX/share/lintian/overrides/qv-tools  why Debian's checker may
#                                         leave some of its remarks aside
include(GNUInstallDirs)
set(QV_DATADIR ${CMAKE_INSTALL_DATADIR}/qv-tools)

# Every program under its own name but the installer (below).
set(programs_as_named ${QV_PROGRAMS})
list(REMOVE_ITEM programs_as_named install_prog)
install(TARGETS ${programs_as_named} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
foreach(page sdconv.1 QVflow.1 qv-install.1 sdview.1 qv-language-server.1)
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

# The copyright file: the licence of LICENSE in the machine-readable form
# Debian reads (the MIT licence is "Expat" there), its notice and text
# taken from LICENSE itself, so that the two never differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence's text")
endif()
set(licence_holders ${CMAKE_MATCH_1})
# Each line of the text indented by a space, an empty line as " .".
string(REPLACE "\n" "\n " licence_text " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qv-tools
Upstream-Contact: QV tools developers <qv-tools@example.org>

Files: *
Copyright: @licence_holders@
License: Expat
@licence_text@
")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qv-tools)

# The changelog, in Debian's format, compressed as the pages are.
set(changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/changelog ${CMAKE_BINARY_DIR}/doc/changelog
                   COMMAND ${GZIP_PROGRAM} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/changelog COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qv-tools)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME qv-tools)

# The layout module calls nothing of the C library itself, so the linker
# would leave the library out of its needs; a shared object of a Debian
# package names it all the same (its symbols' versions are checked
# against it), so it is linked in whether needed or not.
target_link_options(qvflow_layout PRIVATE LINKER:--push-state,--no-as-needed,-lc,--pop-state)

# The Debian package.  The library dependencies come from dpkg-shlibdeps
# over the programs and the layout module, never from a list kept by hand.
# cpack runs it through deb_depends.cmake rather than by its own
# CPACK_DEBIAN_PACKAGE_SHLIBDEPS, which would also give the package
# postinst and postrm scripts calling ldconfig for the module below
# /usr/lib: the module is private (lib/qv-tools is no folder of the
# dynamic linker's), so they would do nothing.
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
sdview shows designs as their screens, as text, as a web page or as JSON;\n\
qv-language-server gives editors QVflow's analysis of templates and\n\
libraries over the language server protocol.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QV tools developers <qv-tools@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/deb_depends.cmake INPUT ${CMAKE_SOURCE_DIR}/cmake/deb_depends.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/deb_depends.cmake)
set(CPACK_QV_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/shlibdeps)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
