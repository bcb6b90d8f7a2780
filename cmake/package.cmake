# Debian packages of the install components (cpack in a build folder; ./project.sh packages builds them for
# /usr with the distribution's build flags). Dependencies on Debian's libraries come from dpkg-shlibdeps; on
# each other, from DEPENDS below. Each library package is named after its SONAME: libslipdrv1, libtollbill1,
# and libprinter1, which holds libprinter.so.1 with the libraries it builds on (libprinting-*.so.1, built and
# versioned with it, so their SONAMEs change together). What keeps its name across versions (data files, the
# port-name file) is in printing-common.
set(PRINTING_AUTHORS "Seed d3670c0f maintainers <maintainers@users.noreply.c-seed-d3670c0f.example>")
set(PRINTING_MAINTAINER "${PRINTING_AUTHORS}" CACHE STRING
    "The Maintainer field of the Debian packages and their changelog: Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian packages' Maintainer field too.
set(CPACK_PACKAGE_CONTACT "${PRINTING_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(PRINTING_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in a component's staging folder: libprinter1's libraries are in the runtime one's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime${CMAKE_INSTALL_FULL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/drop_ldconfig_scripts.cmake)
set(CPACK_COMPONENTS_ALL "")

# Every package's copyright and changelog.Debian.gz, configured once.
set(PRINTING_DEB_DIR ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PRINTING_DEB_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PRINTING_DEB_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${PRINTING_DEB_DIR}/changelog OUTPUT_FILE ${PRINTING_DEB_DIR}/changelog.Debian.gz
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${PRINTING_DEB_DIR}/triggers "activate-noawait ldconfig\n")
# The first changelog entry of a Debian package is expected to close the bug that announced it; these are
# the project's own packages, never uploaded to Debian, so there is none.
file(WRITE ${PRINTING_DEB_DIR}/lintian-overrides
     "# The project's own package, not uploaded to Debian: no bug announced it.\ninitial-upload-closes-no-bugs\n")
# The port-name file is the site's own once edited.
file(WRITE ${PRINTING_DEB_DIR}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${PROJECT_NAME}/ports\n")

# printing_deb_package(<component> NAME <package> SECTION <section> DESCRIPTION <summary line + text>
#                      [ARCHITECTURE <arch>] [DEPENDS <packages of this project...>]
#                      [EXTRA_DEPENDS <Debian dependencies...>] [RECOMMENDS <Debian packages...>]
#                      [CONTROL <control files...>])
# The package of one install component, with its copyright and changelog in /usr/share/doc/<package>.
function(printing_deb_package component)
  cmake_parse_arguments(D "" "NAME;SECTION;DESCRIPTION;ARCHITECTURE" "DEPENDS;EXTRA_DEPENDS;RECOMMENDS;CONTROL"
                        ${ARGN})
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${D_NAME} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${D_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${D_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA ${D_CONTROL} PARENT_SCOPE)
  if(D_ARCHITECTURE)
    set(CPACK_DEBIAN_${c}_PACKAGE_ARCHITECTURE ${D_ARCHITECTURE} PARENT_SCOPE)
  endif()
  list(JOIN D_RECOMMENDS ", " recommends)
  set(CPACK_DEBIAN_${c}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  set(depends ${D_EXTRA_DEPENDS})
  foreach(p IN LISTS D_DEPENDS)
    list(APPEND depends "${p} (= ${PRINTING_DEB_VERSION})")
  endforeach()
  list(JOIN depends ", " depends)
  set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY PRINTING_DEB_COMPONENTS ${component})
  set_property(GLOBAL PROPERTY PRINTING_DEB_COMPONENT_OF_${D_NAME} ${component})
  set_property(GLOBAL PROPERTY PRINTING_DEB_DEPENDS_${component} ${D_DEPENDS})
  # Only a package takes them: a plain install has no package to document.
  install(FILES ${PRINTING_DEB_DIR}/copyright ${PRINTING_DEB_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${D_NAME} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PRINTING_DEB_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ${D_NAME} COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

# The symbols files of the C libraries: every export with the version that brought it.
foreach(lib slipdrv tollbill)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/lib${lib}1.symbols ${PRINTING_DEB_DIR}/${lib}/symbols COPYONLY)
endforeach()

printing_deb_package(common NAME printing-common SECTION misc ARCHITECTURE all
  CONTROL ${PRINTING_DEB_DIR}/conffiles
  DESCRIPTION "printing layer: data files and port names
The images and report definitions of the printing layer's run time, and the
port-name file /etc/printing/ports that the receipt and toll-bill drivers
read (every line commented out: the built-in names stand).")

printing_deb_package(slipdrv NAME libslipdrv1 SECTION libs DEPENDS printing-common
  CONTROL ${PRINTING_DEB_DIR}/triggers ${PRINTING_DEB_DIR}/slipdrv/symbols
  DESCRIPTION "printing layer: ESC/POS receipt printer driver
libslipdrv drives an ESC/POS receipt printer on a serial or parallel port:
text, formats, bitmaps, bar codes, the paper cut and the printer's status,
with a daily log of what it did.")

printing_deb_package(tollbill NAME libtollbill1 SECTION libs DEPENDS printing-common
  CONTROL ${PRINTING_DEB_DIR}/triggers ${PRINTING_DEB_DIR}/tollbill/symbols
  DESCRIPTION "printing layer: toll-station bill printer
libtollbill prints toll-station bills on a serial or parallel port
configured by PrinterInfo.ini, and reprints the last one.")

# The faces the reports name are drawn with these packages' faces (runtime/paint/fonts.cpp): the Chinese
# sans face (黑体, 微软雅黑, and whatever no face of its kind has), the Song and Kai faces (宋体, 楷体_GB2312) and
# the metric-compatible Latin ones (Arial, Times New Roman, Courier New). Without them the Chinese texts
# print as empty boxes, so they are dependencies. Qt's own translations only put Qt's dialogs (colour, save
# file) in the windows' Chinese.
printing_deb_package(runtime NAME libprinter1 SECTION libs DEPENDS printing-common
  EXTRA_DEPENDS fonts-wqy-microhei fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-liberation2
  RECOMMENDS qt6-translations-l10n
  CONTROL ${PRINTING_DEB_DIR}/triggers
  DESCRIPTION "printing layer: print preview and print setup of reports
libprinter is the print preview and print setup of reports. The package
holds it with the libraries it builds on, built and versioned with it: the
run time (libprinting-runtime), the report engine (libprinting-dw), the
database (libprinting-sql), the host's items (libprinting-host), the page
painter (libprinting-paint), printing to PDF documents and print queues
(libprinting-print) and the screen on Qt Widgets (libprinting-screen).")

# The report engine's definitions (runtime/dw/definition.h) hold their properties in Boost's flat_map.
printing_deb_package(dev NAME libprinting-dev SECTION libdevel DEPENDS libslipdrv1 libtollbill1 libprinter1
  EXTRA_DEPENDS libboost-dev
  DESCRIPTION "printing layer: development files
Headers, pkg-config files (slipdrv, tollbill, printer) and the CMake package
printing with the targets printing::slipdrv, printing::tollbill and
printing::printer.")

printing_deb_package(paint_dev NAME libprinting-paint-dev SECTION libdevel
  DEPENDS libprinting-dev libprinter1 EXTRA_DEPENDS qt6-base-dev
  DESCRIPTION "printing layer: page painter, development files
Headers, the pkg-config file printing-paint and the component pbpaint of
the CMake package printing (printing::pbpaint).")

printing_deb_package(screen_dev NAME libprinting-screen-dev SECTION libdevel
  DEPENDS libprinting-paint-dev libprinter1 EXTRA_DEPENDS qt6-base-dev
  DESCRIPTION "printing layer: screen, development files
Headers, the pkg-config file printing-screen and the component pbscreen of
the CMake package printing (printing::pbscreen).")

# For tests/install, which installs each package with the packages of ours it depends on and nothing else:
# every package's component, the components it depends on, and the CMake packages whose files it holds.
get_property(components GLOBAL PROPERTY PRINTING_DEB_COMPONENTS)
set(text "# The Debian packages as install components (written by cmake/package.cmake).\n")
string(APPEND text "set(PRINTING_DEB_COMPONENTS ${components})\n")
foreach(component IN LISTS components)
  get_property(depends GLOBAL PROPERTY PRINTING_DEB_DEPENDS_${component})
  set(needed "")
  foreach(package IN LISTS depends)
    get_property(needed_component GLOBAL PROPERTY PRINTING_DEB_COMPONENT_OF_${package})
    if(NOT needed_component)
      message(FATAL_ERROR "the package of ${component} depends on ${package}, which is no package of this project")
    endif()
    list(APPEND needed ${needed_component})
  endforeach()
  get_property(cmake_packages GLOBAL PROPERTY PRINTING_INSTALL_PACKAGES_OF_${component})
  string(APPEND text "set(PRINTING_DEB_DEPENDS_${component} ${needed})\n")
  string(APPEND text "set(PRINTING_DEB_CMAKE_PACKAGES_${component} ${cmake_packages})\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/install/deb_packages.cmake "${text}")

include(CPack)
