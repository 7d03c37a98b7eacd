# Keeping a 1 000-track album offline: the album fetch, the plan and 1 000 download requests and
# enqueues, with the server's answers given and no transfer running.
ostrel_add_bench(NAME downloadPlanBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadPlanBench.cpp ${OSTREL_QT_BENCH_MAIN}
    LIBS OstrelStore OstrelTestSupport)
