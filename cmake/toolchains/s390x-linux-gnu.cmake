# Cross build for IBM Z, a big-endian 64-bit processor, run under qemu-s390x.
set(VARLO_CROSS_PROCESSOR s390x)
set(VARLO_CROSS_TRIPLET s390x-linux-gnu)
set(VARLO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
