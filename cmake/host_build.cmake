# Builds programs of this project for the development machine in a build
# directory of their own, from inside any build (a cross build for the
# controller included): the table producer, and the host programs that drive
# the controller's solver through the emulator.
#
# kq7_host_build(SOURCE_DIR <dir> BUILD_DIR <dir> TARGETS <t...> [ARGS <configure args...>])
# configures BUILD_DIR once with the host's compiler and builds TARGETS.
# Nothing of a cross toolchain reaches it: the toolchain file, compilers and
# flags that the environment may name are dropped, as are the calling build's
# make settings.
function(kq7_host_build)
  cmake_parse_arguments(H "" "SOURCE_DIR;BUILD_DIR" "TARGETS;ARGS" ${ARGN})
  foreach(v CMAKE_TOOLCHAIN_FILE CC CXX ASM CFLAGS CXXFLAGS CPPFLAGS ASMFLAGS LDFLAGS
            MAKEFLAGS MFLAGS MAKELEVEL DESTDIR)
    unset(ENV{${v}})
  endforeach()
  if(NOT EXISTS "${H_BUILD_DIR}/CMakeCache.txt")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S "${H_SOURCE_DIR}" -B "${H_BUILD_DIR}" -DCMAKE_TOOLCHAIN_FILE= ${H_ARGS}
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "configuring the host build in ${H_BUILD_DIR} failed")
    endif()
  endif()
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${H_BUILD_DIR}" --target ${H_TARGETS} -j ${cores}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building ${H_TARGETS} in ${H_BUILD_DIR} failed")
  endif()
endfunction()

# Run as a script (cmake -P): SOURCE_DIR, BUILD_DIR, TARGETS, and optionally
# ARGS as ;-lists.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED BUILD_DIR)
  kq7_host_build(SOURCE_DIR "${SOURCE_DIR}" BUILD_DIR "${BUILD_DIR}" TARGETS ${TARGETS} ARGS ${ARGS})
endif()
