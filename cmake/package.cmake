# Debian packages of the install components (cpack in a build folder; ./project.sh packages builds them for
# /usr): libprinting1 holds the shared libraries, the data files and the port-name file, libprinting-dev the
# headers, the link names, the pkg-config files and the CMake package. Dependencies on Debian's libraries
# come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(NOT CPACK_PACKAGE_CONTACT)  # the Maintainer field: give -DCPACK_PACKAGE_CONTACT="Name <address>"
  set(CPACK_PACKAGE_CONTACT "Printing layer developers <printing@localhost>")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libprinting1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "printing layer: receipt, toll-bill and print-preview libraries
libslipdrv drives an ESC/POS receipt printer on a serial or parallel port,
libtollbill prints toll-station bills, and libprinter is the print preview
and print setup of reports, with the run time it builds on, its images and
its report definitions.")
# The port-name file is the site's own once edited; the library cache is refreshed by dpkg's trigger.
file(WRITE ${PROJECT_BINARY_DIR}/install/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${PROJECT_NAME}/ports\n")
file(WRITE ${PROJECT_BINARY_DIR}/install/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/install/conffiles ${PROJECT_BINARY_DIR}/install/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libprinting-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libprinting1 (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "printing layer: development files
Headers, pkg-config files (slipdrv, tollbill, printer) and the CMake package
printing with the targets printing::slipdrv, printing::tollbill and
printing::printer.")

include(CPack)
