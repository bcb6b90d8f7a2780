# Debian packages of the install components (cpack in a build folder; ./project.sh packages builds them for
# /usr). Dependencies on Debian's libraries come from dpkg-shlibdeps; on each other, from DEPENDS below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(NOT CPACK_PACKAGE_CONTACT)  # the Maintainer field: give -DCPACK_PACKAGE_CONTACT="Name <address>"
  set(CPACK_PACKAGE_CONTACT "Printing layer developers <printing@localhost>")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in a component's staging folder: the painter's libraries of ours are in the runtime one's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime${CMAKE_INSTALL_FULL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL "")

# printing_deb_package(<component> NAME <package> SECTION <section> DESCRIPTION <summary line + text>
#                      [DEPENDS <packages of this project...>] [EXTRA_DEPENDS <Debian dependencies...>]
#                      [RECOMMENDS <Debian packages...>] [CONTROL <control files...>])
function(printing_deb_package component)
  cmake_parse_arguments(D "" "NAME;SECTION;DESCRIPTION" "DEPENDS;EXTRA_DEPENDS;RECOMMENDS;CONTROL" ${ARGN})
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${D_NAME} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${D_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${D_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA ${D_CONTROL} PARENT_SCOPE)
  list(JOIN D_RECOMMENDS ", " recommends)
  set(CPACK_DEBIAN_${c}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  set(depends ${D_EXTRA_DEPENDS})
  foreach(p IN LISTS D_DEPENDS)
    list(APPEND depends "${p} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  endforeach()
  list(JOIN depends ", " depends)
  set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
endfunction()

# The port-name file is the site's own once edited; the library cache is refreshed by dpkg's trigger.
file(WRITE ${PROJECT_BINARY_DIR}/install/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${PROJECT_NAME}/ports\n")
file(WRITE ${PROJECT_BINARY_DIR}/install/triggers "activate-noawait ldconfig\n")

# Without a Chinese font the reports' Chinese texts draw as nothing; the Song, Kai and metric-compatible
# Latin faces draw 宋体, 楷体_GB2312, Arial, Times New Roman and Courier New as their kinds; Qt's own
# translations put Qt's dialogs (colour, save file) in the windows' Chinese.
printing_deb_package(runtime NAME libprinting1 SECTION libs
  RECOMMENDS fonts-wqy-microhei fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-liberation2 qt6-translations-l10n
  CONTROL ${PROJECT_BINARY_DIR}/install/conffiles ${PROJECT_BINARY_DIR}/install/triggers
  DESCRIPTION "printing layer: receipt, toll-bill and print-preview libraries
libslipdrv drives an ESC/POS receipt printer on a serial or parallel port,
libtollbill prints toll-station bills, and libprinter is the print preview
and print setup of reports, with the run time it builds on, the page
painter that prints its reports as PDF documents, the screen that shows
its windows on Qt Widgets, its images and its report definitions.")

printing_deb_package(dev NAME libprinting-dev SECTION libdevel DEPENDS libprinting1
  DESCRIPTION "printing layer: development files
Headers, pkg-config files (slipdrv, tollbill, printer) and the CMake package
printing with the targets printing::slipdrv, printing::tollbill and
printing::printer.")

printing_deb_package(paint_dev NAME libprinting-paint-dev SECTION libdevel
  DEPENDS libprinting-dev EXTRA_DEPENDS qt6-base-dev
  DESCRIPTION "printing layer: page painter, development files
Headers, the pkg-config file pbpaint and the component pbpaint of the CMake
package printing (printing::pbpaint).")

printing_deb_package(screen_dev NAME libprinting-screen-dev SECTION libdevel
  DEPENDS libprinting-paint-dev EXTRA_DEPENDS qt6-base-dev
  DESCRIPTION "printing layer: screen, development files
Headers, the pkg-config file pbscreen and the component pbscreen of the CMake
package printing (printing::pbscreen).")

include(CPack)
