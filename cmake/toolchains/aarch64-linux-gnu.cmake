# Cross build for a 64-bit ARM processor (little-endian), run under qemu-aarch64.
set(VARLO_CROSS_PROCESSOR aarch64)
set(VARLO_CROSS_TRIPLET aarch64-linux-gnu)
set(VARLO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
