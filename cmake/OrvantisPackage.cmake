# The CMake package of an installed Orvantis, for hosts that build with CMake:
#
#     find_package(Orvantis REQUIRED)
#     target_link_libraries(host PRIVATE Orvantis::orvantis)
#
# Orvantis::orvantis brings the library, the platform it runs on (Orvantis::orvantis-platform),
# both include folders and C++17 as the least language level of the host's code.
include(CMakePackageConfigHelpers)
target_compile_features(orvantis-platform INTERFACE cxx_std_17)
set_target_properties(orvantis PROPERTIES EXPORT_NAME orvantis)
set_target_properties(orvantis-platform PROPERTIES EXPORT_NAME orvantis-platform)

set(ORVANTIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvantis)
install(EXPORT OrvantisTargets NAMESPACE Orvantis:: DESTINATION ${ORVANTIS_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvantisConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvantisConfig.cmake INSTALL_DESTINATION ${ORVANTIS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvantisConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvantisConfig.cmake ${CMAKE_BINARY_DIR}/OrvantisConfigVersion.cmake
  DESTINATION ${ORVANTIS_CMAKE_DIR})
