# Lays out the controller's package in KIT_DIR (run at build time, cmake -P):
# the solver SOLVER as kq7solver, the start script, README.txt with the
# version of VERSION_TEXT filled in, and SHA256SUMS of these three, in the
# format of sha256sum -c.
file(STRINGS "${VERSION_TEXT}" KQ7_VERSION LIMIT_COUNT 1)
file(MAKE_DIRECTORY "${KIT_DIR}")
file(COPY_FILE "${SOLVER}" "${KIT_DIR}/kq7solver")
file(COPY_FILE "${SOURCE_DIR}/kit/kq7solver.sh" "${KIT_DIR}/kq7solver.sh")
configure_file("${SOURCE_DIR}/kit/README.txt" "${KIT_DIR}/README.txt" @ONLY)
set(sums "")
foreach(f kq7solver kq7solver.sh README.txt)
  file(SHA256 "${KIT_DIR}/${f}" h)
  string(APPEND sums "${h}  ${f}\n")
endforeach()
file(WRITE "${KIT_DIR}/SHA256SUMS" "${sums}")
