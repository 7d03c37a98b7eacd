# From play() of a 5 000-track queue to the engine's load, with the server's answer given (target: under 50 ms).
ostrel_add_bench(NAME playerStartBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerStartBench.cpp ${OSTREL_QT_BENCH_MAIN} ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelPlayback OstrelTestSupport)
