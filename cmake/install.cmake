# Installation: the libraries with the libraries of ours they need, the headers a host includes, the data
# files the run time reads, a pkg-config file per package and the CMake package `printing`, whose components
# are the packages (find_package(printing COMPONENTS slipdrv) gives printing::slipdrv).
#
# A package is one call of printing_install_package(); a library joins a package by its name in LIBRARIES.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PRINTING_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/${PROJECT_NAME})
set(PRINTING_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
set(PRINTING_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
set(PRINTING_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The file names of the libraries: libslipdrv, libtollbill and libprinter are the names hosts link; every other
# library of ours says whose it is (libprinting-<name>), so that no generic name such as libhost lands in the
# system's library folder. Targets keep their names in the build.
set(PRINTING_LIBRARY_FILE_NAMES
  host=printing-host pbrt=printing-runtime pbdw=printing-dw pbsql=printing-sql
  pbpaint=printing-paint pbprint=printing-print pbscreen=printing-screen)
foreach(entry IN LISTS PRINTING_LIBRARY_FILE_NAMES)
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 target)
  list(GET entry 1 name)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
endforeach()

# printing_install_library(<target> PACKAGE <package> [COMPONENT <runtime component>] [DEV_COMPONENT <c>])
# The shared library with the project's version and SONAME, in the export set of <package>. In the build
# tree a library's include folder is the source root; installed it is include/printing, where the headers
# keep their paths, so a host includes "slipdrv/slipdrv.h" either way.
function(printing_install_library target)
  cmake_parse_arguments(L "" "PACKAGE;COMPONENT;DEV_COMPONENT" "" ${ARGN})
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(kept "")
  foreach(dir IN LISTS dirs)
    if(dir STREQUAL PROJECT_SOURCE_DIR)
      list(APPEND kept "$<BUILD_INTERFACE:${dir}>")
    elseif(dir)
      list(APPEND kept "${dir}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${kept}")
  install(TARGETS ${target} EXPORT printing-${L_PACKAGE}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${L_COMPONENT} NAMELINK_COMPONENT ${L_DEV_COMPONENT}
    INCLUDES DESTINATION ${PRINTING_INSTALL_INCLUDEDIR})
endfunction()

# printing_install_package(<package> DESCRIPTION <text> LIBRARIES <targets...> HEADERS <paths or globs...>
#                          [REQUIRES <packages...>] [FIND_DEPENDENCIES <find_package arguments>...]
#                          [PKGCONFIG_REQUIRES <modules...>] [COMPONENT <c>] [DEV_COMPONENT <c>])
# LIBRARIES in link order, the package's main library first: they make the pkg-config file, named after the
# main library's file, and the targets printing::<target> of the component <package>. HEADERS are paths from the source root (globs allowed)
# installed with the same paths under include/printing. REQUIRES names packages this one builds on (their
# targets are loaded first, and their pkg-config modules are required by this one's); FIND_DEPENDENCIES are
# the arguments of one find_dependency() each, for the libraries of others that the package's targets link
# publicly, and PKGCONFIG_REQUIRES the pkg-config modules of those. COMPONENT (default runtime) takes the shared
# libraries, DEV_COMPONENT (default dev) everything a build needs.
function(printing_install_package package)
  cmake_parse_arguments(P "" "DESCRIPTION;COMPONENT;DEV_COMPONENT"
                        "LIBRARIES;HEADERS;REQUIRES;FIND_DEPENDENCIES;PKGCONFIG_REQUIRES" ${ARGN})
  if(NOT P_COMPONENT)
    set(P_COMPONENT runtime)
  endif()
  if(NOT P_DEV_COMPONENT)
    set(P_DEV_COMPONENT dev)
  endif()
  foreach(lib IN LISTS P_LIBRARIES)
    printing_install_library(${lib} PACKAGE ${package} COMPONENT ${P_COMPONENT} DEV_COMPONENT ${P_DEV_COMPONENT})
  endforeach()

  foreach(pattern IN LISTS P_HEADERS)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${pattern})
    if(NOT headers)
      message(FATAL_ERROR "printing_install_package(${package}): no header matches ${pattern}")
    endif()
    foreach(header IN LISTS headers)
      get_filename_component(folder ${header} DIRECTORY)
      install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${PRINTING_INSTALL_INCLUDEDIR}/${folder}
              COMPONENT ${P_DEV_COMPONENT})
    endforeach()
  endforeach()

  install(EXPORT printing-${package} NAMESPACE printing:: FILE printing-${package}-targets.cmake
          DESTINATION ${PRINTING_INSTALL_CMAKEDIR} COMPONENT ${P_DEV_COMPONENT})

  # What printingConfig.cmake loads for the component.
  set(component "set(printing_${package}_requires ${P_REQUIRES})\n")
  foreach(dep IN LISTS P_FIND_DEPENDENCIES)
    string(APPEND component "find_dependency(${dep})\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/install/printing-${package}.cmake
       "# The component ${package} of the CMake package printing.\ninclude(CMakeFindDependencyMacro)\n${component}")
  install(FILES ${PROJECT_BINARY_DIR}/install/printing-${package}.cmake
          DESTINATION ${PRINTING_INSTALL_CMAKEDIR} COMPONENT ${P_DEV_COMPONENT})

  # The pkg-config file is named after the package's main library file, the name a host's build sees.
  set(names "")
  foreach(lib IN LISTS P_LIBRARIES)
    get_target_property(name ${lib} OUTPUT_NAME)
    if(NOT name)
      set(name ${lib})
    endif()
    list(APPEND names ${name})
  endforeach()
  list(GET names 0 PC_NAME)
  set_property(GLOBAL PROPERTY PRINTING_PKGCONFIG_NAME_${package} ${PC_NAME})
  set(requires "")
  foreach(required IN LISTS P_REQUIRES)
    get_property(module GLOBAL PROPERTY PRINTING_PKGCONFIG_NAME_${required})
    if(NOT module)
      message(FATAL_ERROR "printing_install_package(${package}): ${required} is no package made before it")
    endif()
    list(APPEND requires ${module})
  endforeach()
  list(APPEND requires ${P_PKGCONFIG_REQUIRES})
  set(PC_DESCRIPTION "${P_DESCRIPTION}")
  list(JOIN requires " " PC_REQUIRES)
  list(TRANSFORM names PREPEND -l OUTPUT_VARIABLE libs)
  list(JOIN libs " " PC_LIBS)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package.pc.in ${PROJECT_BINARY_DIR}/install/${PC_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/install/${PC_NAME}.pc
          DESTINATION ${PRINTING_INSTALL_PKGCONFIGDIR} COMPONENT ${P_DEV_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY PRINTING_INSTALL_PACKAGES ${package})
  set_property(GLOBAL APPEND PROPERTY PRINTING_INSTALL_PACKAGES_OF_${P_DEV_COMPONENT} ${package})
endfunction()

# The run time looks for its data files beside the library folder once installed (runtime/data_directory.h).
file(RELATIVE_PATH data_from_libdir ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR}/${PROJECT_NAME})
target_compile_definitions(pbrt PRIVATE
  PRINTING_SOURCE_DATA_DIR="${PROJECT_SOURCE_DIR}"
  PRINTING_BUILD_LIBRARY_DIR="$<TARGET_FILE_DIR:pbrt>"
  PRINTING_INSTALLED_DATA_DIR="${data_from_libdir}")

printing_install_package(slipdrv
  DESCRIPTION "ESC/POS receipt printer on a serial or parallel port"
  LIBRARIES slipdrv
  COMPONENT slipdrv
  HEADERS slipdrv/slipdrv.h)

printing_install_package(tollbill
  DESCRIPTION "Toll-station bill printer configured by PrinterInfo.ini"
  LIBRARIES tollbill
  COMPONENT tollbill
  HEADERS tollbill/tollbill.h)

# The preview window and the print-setup dialog on the run-time stand-in and the host's items: a C++20 host
# includes the run time's headers, the report engine's public ones (with a page's content, its layout,
# pagination and expressions, and the print jobs drawn from them), the host items it plays and the windows.
target_compile_features(pbrt INTERFACE cxx_std_20)
printing_install_package(printer
  DESCRIPTION "Print preview and print setup of reports on the printing run time (C++20)"
  LIBRARIES printer host pbdw pbsql pbrt
  HEADERS
    runtime/*.h
    runtime/dw/datawindow.h runtime/dw/definition.h runtime/dw/person.h runtime/dw/print.h
    runtime/dw/quote.h runtime/dw/row.h runtime/dw/row_buffer.h runtime/dw/row_values.h
    runtime/dw/page_content.h runtime/dw/layout.h runtime/dw/pagination.h runtime/dw/expression.h
    runtime/sql/sql_value.h runtime/sql/template_tables.h runtime/sql/transaction.h
    host/dialog_font.h host/dw_export.h host/gf_substr.h host/globals.h host/n_printer.h host/uo_button.h
    host/user_log.h host/w_main.h host/w_modelname.h host/w_print_model.h host/w_savemodelchoose.h
    host/w_set_print_font.h host/w_set_print_title.h
    preview/w_print_preview.h preview/controls/m_print_popmenu.h
    printsetup/tab_print.h printsetup/w_printer.h)

# The page painter on Qt Gui and print() on it. The libraries go with the others (libprinter prints with
# them); building on them is a package of its own, so that a program that draws nothing itself needs no Qt
# headers. The painter draws the engine's page content, whose headers are the engine's package's.
printing_install_package(pbpaint
  DESCRIPTION "Page painter: a report's pages onto any Qt paint device (C++20, Qt 6 Gui)"
  LIBRARIES pbpaint pbprint
  REQUIRES printer
  FIND_DEPENDENCIES "Qt6 COMPONENTS Gui"
  PKGCONFIG_REQUIRES Qt6Gui
  COMPONENT runtime DEV_COMPONENT paint_dev
  HEADERS runtime/paint/page_painter.h runtime/paint/text_cache.h runtime/print/pdf_page_printer.h runtime/print/gui_application.h)

# The screen on Qt Widgets: the run time's windows, controls and dialogs as widgets, the DataWindow control
# drawn by the page painter. Its library goes with the others (the preview a host opens shows on it); a
# program that shows windows itself builds on the package of its own.
printing_install_package(pbscreen
  DESCRIPTION "Screen: the run time's windows, controls and dialogs as Qt widgets (C++20, Qt 6 Widgets)"
  LIBRARIES pbscreen
  REQUIRES pbpaint
  FIND_DEPENDENCIES "Qt6 COMPONENTS Widgets"
  PKGCONFIG_REQUIRES Qt6Widgets
  COMPONENT runtime DEV_COMPONENT screen_dev
  HEADERS runtime/screen/*.h)

# The files whose names stay across versions of the libraries: the run time's data and the port-name file
# both drivers read (commented out: the built-in names stand until a line is opened).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bmp ${PROJECT_SOURCE_DIR}/datawindows
        DESTINATION ${PRINTING_INSTALL_DATADIR} COMPONENT common PATTERN README.md EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/platform/ports DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/${PROJECT_NAME}
        COMPONENT common)

get_property(PRINTING_PACKAGES GLOBAL PROPERTY PRINTING_INSTALL_PACKAGES)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/printingConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/printingConfig.cmake INSTALL_DESTINATION ${PRINTING_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install/printingConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/install/printingConfig.cmake
              ${PROJECT_BINARY_DIR}/install/printingConfigVersion.cmake
        DESTINATION ${PRINTING_INSTALL_CMAKEDIR} COMPONENT dev)
