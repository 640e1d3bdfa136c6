# Tests that drive a real X server, a window manager or desktop tools are
# registered only where those tools exist, so a build machine without them (a
# package build, say) still runs every test it can.
#
#   varlo_test_tools(<result-var> FOR <what>
#                    [PROGRAMS <program>...] [PYTHON_MODULES <module>...])
#
# sets <result-var> to TRUE when every program is on the PATH and every Python
# module imports, and otherwise to FALSE with a status line naming what is
# missing, for example:
#
#   varlo_test_tools(have_tools FOR "app.e2e_cylindrical" PROGRAMS xvfb-run jwm xdotool)
#   if(have_tools)
#       add_test(NAME app.e2e_cylindrical ...)
#   endif()
function(varlo_test_tools result_var)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOR" "PROGRAMS;PYTHON_MODULES")
    set(missing "")
    foreach(program IN LISTS arg_PROGRAMS)
        string(MAKE_C_IDENTIFIER "VARLO_TOOL_${program}" cache_var)
        find_program(${cache_var} ${program})
        mark_as_advanced(${cache_var})
        if(NOT ${cache_var})
            list(APPEND missing ${program})
        endif()
    endforeach()
    if(arg_PYTHON_MODULES)
        # The test scripts run the system's interpreter, where Debian's python3-*
        # packages put their modules, not whichever python3 comes first on the
        # PATH (a pyenv or virtualenv one lacks them).
        find_program(VARLO_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
        mark_as_advanced(VARLO_SYSTEM_PYTHON3)
    endif()
    foreach(module IN LISTS arg_PYTHON_MODULES)
        set(status 1)
        if(VARLO_SYSTEM_PYTHON3)
            execute_process(COMMAND ${VARLO_SYSTEM_PYTHON3} -c "import ${module}"
                            RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(NOT status EQUAL 0)
            list(APPEND missing "Python module ${module}")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " missing_text)
        message(STATUS "Not registered, missing ${missing_text}: ${arg_FOR}")
        set(${result_var} FALSE PARENT_SCOPE)
    else()
        set(${result_var} TRUE PARENT_SCOPE)
    endif()
endfunction()
