# The package for the controller: kq7solver (static, stripped), the start
# script, a README for the controller and SHA256SUMS of the three. Every
# build lays them out in build/<preset>/kit/;
#   cmake --build --preset arm --target package
# packs them into build/arm/kq7solver-<version>-armv5te.tar.gz, the files at
# the top (unpacked in the robot program's folder, the script's default
# folder is the right one).
set(kit_dir ${CMAKE_BINARY_DIR}/kit)
add_custom_command(OUTPUT ${kit_dir}/SHA256SUMS ${kit_dir}/kq7solver ${kit_dir}/kq7solver.sh ${kit_dir}/README.txt
  COMMAND ${CMAKE_COMMAND} -DSOLVER=$<TARGET_FILE:kq7solver> -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DKIT_DIR=${kit_dir} -DVERSION_TEXT=${KQ7_VERSION_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/kit_stage.cmake
  DEPENDS kq7solver ${KQ7_VERSION_TEXT} ${PROJECT_SOURCE_DIR}/kit/kq7solver.sh ${PROJECT_SOURCE_DIR}/kit/README.txt
    ${PROJECT_SOURCE_DIR}/cmake/kit_stage.cmake
  COMMENT "The controller's package in ${kit_dir}"
  VERBATIM)
add_custom_target(kq7_kit ALL DEPENDS ${kit_dir}/SHA256SUMS)
add_dependencies(kq7_kit kq7_version)

install(PROGRAMS ${kit_dir}/kq7solver ${kit_dir}/kq7solver.sh DESTINATION .)
install(FILES ${kit_dir}/README.txt ${kit_dir}/SHA256SUMS DESTINATION .)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME kq7solver)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The version is made at build time: the file name is set when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/kq7_cpack_version.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "file(STRINGS \"${KQ7_VERSION_TEXT}\" kq7_version LIMIT_COUNT 1)\n"
  "set(CPACK_PACKAGE_VERSION \"\${kq7_version}\")\n"
  "set(CPACK_PACKAGE_FILE_NAME \"kq7solver-\${kq7_version}-armv5te\")\n")
include(CPack)
