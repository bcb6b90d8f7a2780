# cmake -P script of the test install_and_build_hosts (see CMakeLists.txt for the variables it is given).
# Stops at the first step that fails, with what it ran and what that said.
cmake_minimum_required(VERSION 3.25)
set(stage ${WORK_DIR}/stage)
set(hosts ${WORK_DIR}/hosts)
set(root ${stage}${PREFIX})
set(libdir ${root}/${LIBDIR})
file(REMOVE_RECURSE ${stage} ${hosts})
file(MAKE_DIRECTORY ${hosts})

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${hosts} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${what} failed (${rc}):\n${command}\n${out}${err}")
  endif()
  message(STATUS "${what}: ok\n${out}")
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(ENV{DESTDIR} ${stage})
run("install into ${stage}" ${CMAKE_COMMAND} --install ${BUILD_DIR})
unset(ENV{DESTDIR})

# The system's library folder is shared with every other package: the libraries hosts name keep their names,
# every other one of ours says whose it is.
file(GLOB libraries RELATIVE ${libdir} ${libdir}/lib*)
foreach(library IN LISTS libraries)
  if(NOT library MATCHES "^lib(slipdrv|tollbill|printer|printing-[a-z]+)\\.so")
    message(FATAL_ERROR "${library} in ${libdir}: a name that does not say it is the printing layer's")
  endif()
endforeach()

# The sanitized libraries of the ASan build need hosts built with the same flags. The headers, the same in
# both builds, are compiled one by one by the build without the sanitizers.
separate_arguments(sanitize UNIX_COMMAND "${SANITIZE}")
if(sanitize)
  set(check_headers OFF)
else()
  set(check_headers ON)
endif()

# Each package as a machine gets it: installed with the packages of ours it depends on and nothing else, a
# header it holds names, in its includes and its comments, only headers installed with it, and compiles on
# its own there.
include(${BUILD_DIR}/install/deb_packages.cmake)
set(packages_dir ${WORK_DIR}/packages)
file(REMOVE_RECURSE ${packages_dir})
foreach(component IN LISTS PRINTING_DEB_COMPONENTS)
  set(alone ${packages_dir}/${component}/alone)
  set(ENV{DESTDIR} ${alone})
  run("install ${component} alone" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component})
  file(GLOB_RECURSE own RELATIVE ${alone}${PREFIX}/${INCLUDEDIR} ${alone}${PREFIX}/${INCLUDEDIR}/*.h)
  if(NOT own)
    continue()
  endif()

  # The package and, one after another, every package it depends on.
  set(needed ${component})
  set(next ${component})
  while(next)
    list(POP_FRONT next c)
    foreach(dependency IN LISTS PRINTING_DEB_DEPENDS_${c})
      if(NOT dependency IN_LIST needed)
        list(APPEND needed ${dependency})
        list(APPEND next ${dependency})
      endif()
    endforeach()
  endwhile()
  set(with ${packages_dir}/${component}/with_dependencies)
  set(ENV{DESTDIR} ${with})
  foreach(c IN LISTS needed)
    run("install ${c} for ${component}" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${c})
  endforeach()
  unset(ENV{DESTDIR})

  set(includedir ${with}${PREFIX}/${INCLUDEDIR})
  file(GLOB_RECURSE installed RELATIVE ${includedir} ${includedir}/*.h)
  foreach(header IN LISTS own)
    file(READ ${includedir}/${header} text)
    string(REGEX MATCHALL "(platform|runtime|host|preview|printsetup|templates|printer|slipdrv|tollbill|tests|examples)/[A-Za-z0-9_/]+\\.h"
           named "${text}")
    foreach(name IN LISTS named)
      if(NOT name IN_LIST installed)
        message(FATAL_ERROR "${header} of ${component} names ${name}, which is not installed with ${component} and what it depends on (${needed})")
      endif()
    endforeach()
  endforeach()

  if(check_headers)
    list(JOIN own "\n" list)
    file(WRITE ${packages_dir}/${component}/headers.txt "${list}\n")
    list(JOIN PRINTING_DEB_CMAKE_PACKAGES_${component} "," cmake_packages)
    set(check ${packages_dir}/${component}/check)
    run("configure the header check of ${component}" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/header_check -B ${check}
        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${with}${PREFIX} -DPACKAGES=${cmake_packages}
        -DHEADER_LIST=${packages_dir}/${component}/headers.txt "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
    file(STRINGS ${check}/CMakeCache.txt found REGEX "^printing_DIR:")
    if(NOT found MATCHES "=${with}/")
      message(FATAL_ERROR "find_package(printing) found the package outside ${with}: ${found}")
    endif()
    run("compile each header of ${component} on its own" ${CMAKE_COMMAND} --build ${check})
  endif()
endforeach()

# C, through pkg-config, which sees the staging folder only.
set(ENV{PKG_CONFIG_LIBDIR} ${libdir}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${stage})
unset(ENV{PKG_CONFIG_PATH})
run("pkg-config" ${PKG_CONFIG} --cflags --libs slipdrv tollbill)
separate_arguments(flags UNIX_COMMAND "${output}")
run("build the C host" ${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${sanitize}
    ${SOURCE_DIR}/receipt_host.c ${flags} -o ${hosts}/receipt_host)
set(ENV{LD_LIBRARY_PATH} ${libdir})
set(ENV{PRINTING_LOG_DIR} ${hosts}/logfile)
set(ENV{PRINTING_LOG_RECORD_FILE} ${hosts}/records.log)
unset(ENV{PRINTING_PORTS_FILE})
run("run the C host" ${hosts}/receipt_host)

# C++, through find_package(printing) with the staging folder as the only prefix it is given: the preview
# on the printer library, a page drawn by the page painter (whose Qt the package finds itself), and the
# preview shown and worked on the screen library.
list(JOIN sanitize " " sanitize_flags)
run("configure the C++ hosts" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/preview_host -B ${hosts}/preview_host
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${root}
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror ${sanitize_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flags}")
file(STRINGS ${hosts}/preview_host/CMakeCache.txt found REGEX "^printing_DIR:")
if(NOT found MATCHES "=${stage}/")
  message(FATAL_ERROR "find_package(printing) found the package outside the staging folder: ${found}")
endif()
run("build the C++ hosts" ${CMAKE_COMMAND} --build ${hosts}/preview_host)
run("run the preview host" ${hosts}/preview_host/preview_host ${SOURCE_DIR}/preview_host ${root}/${DATADIR})
run("run the page host" ${hosts}/preview_host/page_host ${SOURCE_DIR}/preview_host ${hosts}/page.png)
run("run the screen host" ${hosts}/preview_host/screen_host ${SOURCE_DIR}/preview_host ${hosts}/screen.png)
