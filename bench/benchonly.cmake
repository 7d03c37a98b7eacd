# With the tests: a build of the benchmarks alone (no tests, Release) must configure, each benchmark
# finding the libraries it links; and the player-start benchmark runs without a failure line (every
# request its scripted server receives is answered). Neither measures anything.
if(OSTREL_BUILD_TESTS)
    add_test(NAME benchOnlyConfigureTest
        COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${PROJECT_BINARY_DIR}/bench-only -G Ninja
            -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=ON)
    set_tests_properties(benchOnlyConfigureTest PROPERTIES LABELS app TIMEOUT 600)
    add_test(NAME playerStartBenchRunsClean COMMAND playerStartBench --benchmark_min_time=0.001)
    set_tests_properties(playerStartBenchRunsClean PROPERTIES LABELS "player;bench" TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        FAIL_REGULAR_EXPRESSION "Failure;no answer;ERROR OCCURRED")
endif()
