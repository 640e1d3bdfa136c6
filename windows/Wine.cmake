# A Windows build made on Linux runs its tests under Wine: every test program
# is started through the wrapper configured here, which finds the DLLs (Qt,
# libcsv, the MinGW runtime) through WINEPATH and keeps a Wine prefix of its
# own in the build tree. Included before any target exists, so that each test
# program gets the wrapper as its emulator.
set(VARLO_WINDOWS_RUNTIME_DIRS "" CACHE STRING
    "Folders with the DLLs the Windows programs need (Qt's bin, libcsv's bin)")
find_program(VARLO_WINE64 wine64 PATHS /usr/lib/wine)
mark_as_advanced(VARLO_WINE64)
if(NOT VARLO_WINE64)
    message(STATUS "No wine64: the Windows tests cannot run here")
    return()
endif()
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(dll_dir "${dll_path}" DIRECTORY)
    list(APPEND VARLO_WINDOWS_RUNTIME_DIRS "${dll_dir}")
endforeach()
list(REMOVE_DUPLICATES VARLO_WINDOWS_RUNTIME_DIRS)
# Wine maps the Unix root to drive Z:.
set(wine_path "")
foreach(dir IN LISTS VARLO_WINDOWS_RUNTIME_DIRS)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND wine_path "${dir}")
endforeach()
list(JOIN wine_path ";" VARLO_WINEPATH)
set(VARLO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
