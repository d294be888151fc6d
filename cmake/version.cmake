# The version of this build: the project's version and the commit it was
# built from (git describe; "unknown" outside a git checkout), as
# "1.0.0-g1a2b3c4" (or "1.0.0-v1.0-3-g1a2b3c4", with "-dirty" for local
# changes). Run at every build (cmake -P) with SOURCE_DIR, PROJECT_VERSION,
# HEADER and TEXT; each file is rewritten only when its content changes, so
# an unchanged version rebuilds nothing.
execute_process(COMMAND git describe --always --dirty --abbrev=7
  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE described RESULT_VARIABLE rc
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT rc EQUAL 0 OR described STREQUAL "")
  set(described unknown)
elseif(described MATCHES "^[0-9a-f]+(-dirty)?$")
  set(described "g${described}")
endif()
set(version "${PROJECT_VERSION}-${described}")

file(CONFIGURE OUTPUT "${HEADER}" CONTENT "#pragma once
// Made by cmake/version.cmake at build time.
inline constexpr char kq7_version[] = \"${version}\";
")
file(CONFIGURE OUTPUT "${TEXT}" CONTENT "${version}\n")
