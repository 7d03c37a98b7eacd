# Folding and sort keys of 20 000 generated names.
ostrel_add_bench(NAME textFoldBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextFoldBench.cpp LIBS OstrelPlatform)
