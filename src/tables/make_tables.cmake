# Brings the move tables for the current sources into OUT_DIR. The tables are
# kept in CACHE_DIR/<hash of the producer's sources>; when that directory is
# missing, the producer runs once: PRODUCER when the calling build has an
# optimised, unsanitized one of its own, otherwise one built for the host in
# PRODUCER_BUILD (so a sanitizer or cross build never runs its own).
# Arguments: SOURCE_DIR, SOURCE_LIST (file with one source per line),
# CACHE_DIR, PRODUCER (may be empty), PRODUCER_BUILD, HOST_BUILD_SCRIPT,
# OUT_DIR, STAMP.
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${SOURCE_LIST}" sources)
set(digest_input "")
foreach(f IN LISTS sources)
  file(SHA256 "${f}" h)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  string(APPEND digest_input "${rel} ${h}\n")
endforeach()
string(SHA256 digest "${digest_input}")
string(SUBSTRING "${digest}" 0 16 key)
set(dir "${CACHE_DIR}/${key}")

file(MAKE_DIRECTORY "${CACHE_DIR}")
# One producer run at a time, whichever preset asks first.
file(LOCK "${CACHE_DIR}/lock" GUARD PROCESS TIMEOUT 7200 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "cannot lock ${CACHE_DIR}/lock: ${lock_result}")
endif()

if(NOT EXISTS "${dir}/stage3.bin")
  if(PRODUCER)
    message(STATUS "Move tables ${key}: not in the cache, running ${PRODUCER}")
    set(producer "${PRODUCER}")
  else()
    message(STATUS "Move tables ${key}: not in the cache, building the producer")
    include("${HOST_BUILD_SCRIPT}")
    kq7_host_build(SOURCE_DIR "${SOURCE_DIR}" BUILD_DIR "${PRODUCER_BUILD}" TARGETS kq7tables
      ARGS -DCMAKE_BUILD_TYPE=Release -DKQ7_SANITIZE=OFF -DKQ7_PRODUCER_ONLY=ON -DBUILD_TESTING=OFF)
    set(producer "${PRODUCER_BUILD}/kq7tables")
  endif()
  file(REMOVE_RECURSE "${dir}.tmp")
  execute_process(COMMAND "${producer}" --out "${dir}.tmp" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kq7tables failed")
  endif()
  file(RENAME "${dir}.tmp" "${dir}")
else()
  message(STATUS "Move tables ${key}: from the cache")
endif()

file(MAKE_DIRECTORY "${OUT_DIR}")
foreach(s 0 1 2 3)
  file(COPY_FILE "${dir}/stage${s}.bin" "${OUT_DIR}/stage${s}.bin" ONLY_IF_DIFFERENT)
endforeach()
file(LOCK "${CACHE_DIR}/lock" RELEASE)
file(TOUCH "${STAMP}")
