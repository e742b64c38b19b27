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
    # The tests' own sources keep line tables and function names, enough for a stack; full debug
    # information would cost a quarter of their compile time.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # A test program that Wine ends early can still exit 0: only GoogleTest's own verdict counts.
    # The time limit only ends a hang: a busy machine took more than five minutes for UtilsTests.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
                         PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]"
                         FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    pondwick_set_test_cost(${name})
endfunction()

# The long test programs' usual seconds on a busy machine (as tools/test-times.sh prints them at the
# end of tools/test.sh). CTest starts the costliest first; in a fresh build folder (as in CI) it has
# no times of its own but these, so without them a long program could start last and leave a core
# idle at the end. A short program listed too high only starts early. Programs not listed take a
# few seconds.
set(PONDWICK_TEST_COSTS
    PondRuns=490 PondFrameRuns=420 PondWaterFishRuns=300 OverlayTests=300 PondTests=270
    SettingsProgramTests=175 PondWallpaperRuns=98 ErrorReportProgramTests=88 PondLargeScreenRuns=57
    D3DApplicationTests=46 ShellTests=41 SettingsTests=39 GraphicsTests=32 PondTestsWithoutSoundDevice=31
    UtilsTests=29 SoundTests=28 FishTests=28 LightingTests=24 GraphTests=15)

# pondwick_set_test_cost(<test>): gives the test its cost from the list above; called where the test
# is added.
function(pondwick_set_test_cost name)
    foreach(entry ${PONDWICK_TEST_COSTS})
        if(entry MATCHES "^${name}=([0-9]+)$")
            set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
        endif()
    endforeach()
endfunction()
