# Platform files beside the portable ones: on Windows a file Name_win.cpp
# replaces Name.cpp (same interface, Windows services instead of POSIX and X11);
# elsewhere the _win files are left out.
#
#   varlo_platform_sources(<list-var>)
function(varlo_platform_sources list_var)
    set(sources ${${list_var}})
    foreach(source IN LISTS sources)
        if(source MATCHES "^(.*)_win\\.cpp$")
            if(WIN32)
                list(REMOVE_ITEM sources "${CMAKE_MATCH_1}.cpp")
            else()
                list(REMOVE_ITEM sources "${source}")
            endif()
        endif()
    endforeach()
    set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
