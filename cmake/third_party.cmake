# The libraries of the tools, tests and benchmarks (the solver itself uses
# none). A native build takes the host's packages. A cross build for the
# controller must not: their package files put the host's /usr/include, with
# the host C library's headers, on the cross compiler's path.
find_package(Threads REQUIRED)

# kq7_command_line(<sources...>): a program's front end, the file that
# parses its command line with CLI11, is built with little optimisation:
# parsing a few arguments gains nothing from it, and the header-only
# library's code is most of that file's build time (-O3: 23 s for kq7robot's,
# -O1: 12 s; clang with the sanitizers at -O1: 25 s, at -O0: 10 s). The work
# the program does is in its libraries, built as the preset says.
function(kq7_command_line)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1)
  elseif(KQ7_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O0)
  endif()
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 REQUIRED)
  if(BUILD_TESTING)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

# CLI11 is header-only: a directory holding a link to its CLI/ folder and
# nothing else.
find_path(KQ7_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KQ7_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11's headers not found (Debian package libcli11-dev)")
endif()
set(cli11_dir ${CMAKE_BINARY_DIR}/third_party/cli11)
file(MAKE_DIRECTORY ${cli11_dir})
file(CREATE_LINK ${KQ7_CLI11_INCLUDE}/CLI ${cli11_dir}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${cli11_dir})

# GoogleTest built from Debian's sources with the cross compiler.
if(BUILD_TESTING)
  set(KQ7_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${KQ7_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${KQ7_GTEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its project defines the target GTest::gtest_main.
  add_subdirectory(${KQ7_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its sources are not ours to warn about; like the tests' own code, they
  # need no more than -O1.
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -w -O1)
  endforeach()
  target_sources(gtest PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/no_resolver.c)
endif()
