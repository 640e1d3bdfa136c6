# Cross build for 32-bit x86, run under qemu-i386. Its long double is the x87
# format and the compiler may keep doubles in 80-bit registers.
set(VARLO_CROSS_PROCESSOR i686)
set(VARLO_CROSS_TRIPLET i686-linux-gnu)
set(VARLO_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
