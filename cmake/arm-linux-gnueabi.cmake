# The robot's controller: ARMv5TE (ARM926EJ-S), no floating-point unit,
# soft-float "armel" Linux. Debian's arm-linux-gnueabi cross compiler; every
# program is linked statically, so it needs no C library on the controller
# and runs under qemu-arm without a sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5te)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_ASM_COMPILER arm-linux-gnueabi-gcc)

# Position-dependent code: the programs are static, not position-independent,
# and a global read through the GOT costs ARM a second load.
set(kq7_arm_flags "-march=armv5te -mtune=arm926ej-s -mfloat-abi=soft -fno-pie")
set(CMAKE_C_FLAGS_INIT "${kq7_arm_flags}")
set(CMAKE_CXX_FLAGS_INIT "${kq7_arm_flags}")
set(CMAKE_ASM_FLAGS_INIT "${kq7_arm_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers from the cross compiler's own tree only: the host's
# /usr/include holds the host C library's headers.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the ARM programs through the emulator, with the controller's
# processor model (it rejects ARMv6 and later instructions).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-cpu;arm926)
