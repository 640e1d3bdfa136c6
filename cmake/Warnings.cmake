# One interface target carries the project's warning and sanitizer flags; every
# target of ours links it. Warnings are per compiler: GCC and Clang share their
# flags, MSVC has its own, so neither floods the other with unknown options.
# VARLO_WERROR is off by default so that a newer compiler's new warning never
# stops someone who only wants to build; tools/setup test and CI turn it on.
add_library(varlo_flags INTERFACE)
if(MSVC)
    target_compile_options(varlo_flags INTERFACE /W4 /permissive- /utf-8)
    if(VARLO_WERROR)
        target_compile_options(varlo_flags INTERFACE /WX)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(varlo_flags INTERFACE
        -Wall -Wextra -Wnon-virtual-dtor)
    if(VARLO_WERROR)
        target_compile_options(varlo_flags INTERFACE -Werror)
    endif()
endif()

if(VARLO_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "VARLO_SANITIZE needs GCC or Clang")
    endif()
    list(JOIN VARLO_SANITIZE "," _varlo_sanitizers)
    target_compile_options(varlo_flags INTERFACE
        -fsanitize=${_varlo_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(varlo_flags INTERFACE -fsanitize=${_varlo_sanitizers})
endif()
if(VARLO_FUZZ)
    target_compile_options(varlo_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
