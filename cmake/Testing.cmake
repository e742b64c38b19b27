# GoogleTest built with mingw from Debian's sources; whole test programs are registered with CTest,
# so the suite pays one Wine start per program, not per case.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# pondwick_add_test_program(<name> <sources...> [LIBS <libs...>])
function(pondwick_add_test_program name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} CorvaneTesting gmock gtest)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # A test program that Wine ends early can still exit 0: only GoogleTest's own verdict counts.
    # The time limit only ends a hang: a busy machine took more than five minutes for UtilsTests.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
                         PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]"
                         FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()
