# A page's first request sent while the home page's loads are queued: how long it waits before it
# reaches a local server that takes 200 ms per answer.
ostrel_add_bench(NAME httpPriorityBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpPriorityBench.cpp
    LIBS OstrelPlatform Qt6::Network PkgConfig::HTTPLIB)
