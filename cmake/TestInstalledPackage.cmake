# Checks the installed package the way a downstream project uses it: installs
# the build tree into a fresh prefix, checks the installed layout, runs
# mlir-tblgen on the installed declarations, then configures, builds and runs
# examples/downstream against the prefix. Run with cmake -P; see
# ORVANESSPPackage.cmake for the variables.

foreach(var ORVANESSP_BUILD_DIR ORVANESSP_SOURCE_DIR ORVANESSP_WORK_DIR
            ORVANESSP_GENERATOR ORVANESSP_CXX_COMPILER ORVANESSP_MLIR_TBLGEN
            ORVANESSP_MLIR_INCLUDE_DIRS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(prefix ${ORVANESSP_WORK_DIR}/install)
set(build ${ORVANESSP_WORK_DIR}/build)
file(REMOVE_RECURSE ${ORVANESSP_WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${ORVANESSP_BUILD_DIR} --prefix ${prefix})

# What a downstream project needs besides the headers the example includes.
foreach(file
    lib/cmake/ORVANESSP/ORVANESSPConfig.cmake
    lib/cmake/ORVANESSP/ORVANESSPConfigVersion.cmake
    lib/cmake/ORVANESSP/ORVANESSPTargets.cmake
    include/ssp/SSPBase.td include/ssp/SSPAttributes.td include/ssp/SSPOps.td
    include/ssp/SSPOps.h.inc include/ssp/SSPAttributes.h.inc
    include/ssp/SSPDialect.h.inc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE stray RELATIVE ${prefix}/include ${prefix}/include/*.cpp.inc
     ${prefix}/include/*CMake*)
if(stray)
  message(FATAL_ERROR "installed build-only files: ${stray}")
endif()

# The installed declarations are self-contained: they need only MLIR's.
set(tblgen_includes -I ${prefix}/include)
foreach(dir ${ORVANESSP_MLIR_INCLUDE_DIRS})
  list(APPEND tblgen_includes -I ${dir})
endforeach()
run("mlir-tblgen on the installed SSPOps.td" ${ORVANESSP_MLIR_TBLGEN}
    -gen-op-decls ${tblgen_includes} ${prefix}/include/ssp/SSPOps.td
    -o ${ORVANESSP_WORK_DIR}/SSPOps.h.inc)

# MLIR is found through the package config's own hint, so no MLIR_DIR here.
set(configure ${CMAKE_COMMAND} -G ${ORVANESSP_GENERATOR}
    -S ${ORVANESSP_SOURCE_DIR}/examples/downstream -B ${build}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${ORVANESSP_CXX_COMPILER})
if(ORVANESSP_MAKE_PROGRAM)
  list(APPEND configure -DCMAKE_MAKE_PROGRAM=${ORVANESSP_MAKE_PROGRAM})
endif()
if(ORVANESSP_BUILD_TYPE)
  list(APPEND configure -DCMAKE_BUILD_TYPE=${ORVANESSP_BUILD_TYPE})
endif()
run("configuring examples/downstream" ${configure})

# The package must come from the prefix, not from the build tree.
file(STRINGS ${build}/CMakeCache.txt found_dir REGEX "^ORVANESSP_DIR:")
string(REGEX REPLACE "^[^=]*=" "" found_dir "${found_dir}")
file(REAL_PATH "${found_dir}" found_dir)
file(REAL_PATH "${prefix}/lib/cmake/ORVANESSP" expected_dir)
if(NOT found_dir STREQUAL expected_dir)
  message(FATAL_ERROR "ORVANESSP found in ${found_dir}, not in ${expected_dir}")
endif()

run("building examples/downstream" ${CMAKE_COMMAND} --build ${build})
run("running ssp-downstream" ${build}/ssp-downstream)
message(STATUS "ssp-downstream:\n${run_output}")
