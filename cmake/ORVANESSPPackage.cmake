# Installs the package config, so that downstream projects can write
#   find_package(ORVANESSP CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE ORVANESSP::ORVANESSP)
include(CMakePackageConfigHelpers)

if(PROJECT_VERSION)
  set(ORVANESSP_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(ORVANESSP_PACKAGE_VERSION 0.1.0)
endif()
set(ORVANESSP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ORVANESSP)

install(EXPORT ORVANESSPTargets
  NAMESPACE ORVANESSP::
  FILE ORVANESSPTargets.cmake
  DESTINATION ${ORVANESSP_INSTALL_CMAKEDIR})

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/ORVANESSPConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/ORVANESSPConfig.cmake
  INSTALL_DESTINATION ${ORVANESSP_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/cmake/ORVANESSPConfigVersion.cmake
  VERSION ${ORVANESSP_PACKAGE_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/cmake/ORVANESSPConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/ORVANESSPConfigVersion.cmake
  DESTINATION ${ORVANESSP_INSTALL_CMAKEDIR})

if(BUILD_TESTING)
  # Installs into a prefix inside the build tree, then configures, builds and
  # runs examples/downstream against the installed package.
  add_test(NAME downstream-package
    COMMAND ${CMAKE_COMMAND}
      -DORVANESSP_BUILD_DIR=${PROJECT_BINARY_DIR}
      -DORVANESSP_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DORVANESSP_WORK_DIR=${PROJECT_BINARY_DIR}/downstream-test
      -DORVANESSP_GENERATOR=${CMAKE_GENERATOR}
      -DORVANESSP_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
      -DORVANESSP_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DORVANESSP_C_COMPILER=${CMAKE_C_COMPILER}
      -DORVANESSP_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DORVANESSP_MLIR_TBLGEN=$<TARGET_FILE:mlir-tblgen>
      "-DORVANESSP_MLIR_INCLUDE_DIRS=${MLIR_INCLUDE_DIRS}"
      -P ${CMAKE_CURRENT_LIST_DIR}/TestInstalledPackage.cmake)
  set_tests_properties(downstream-package PROPERTIES TIMEOUT 600)
endif()
