# The Qt-free part of varlo-density as the library density_lot: included by
# cli/ and by fuzz/, whichever comes first.
if(NOT TARGET density_lot)
    # libcsv (Debian libcsv-dev) ships no pkg-config or CMake file.
    find_path(CSV_INCLUDE_DIR csv.h REQUIRED)
    find_library(CSV_LIBRARY csv REQUIRED)
    add_library(density_lot STATIC
        ${CMAKE_CURRENT_LIST_DIR}/csv_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/csv_writer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lot.cpp
        ${CMAKE_CURRENT_LIST_DIR}/package_values.cpp
        ${CMAKE_CURRENT_LIST_DIR}/progress.cpp)
    target_include_directories(density_lot PUBLIC ${PROJECT_SOURCE_DIR})
    target_include_directories(density_lot PRIVATE ${CSV_INCLUDE_DIR})
    target_link_libraries(density_lot PUBLIC calc varlo_flags PRIVATE ${CSV_LIBRARY})
endif()
