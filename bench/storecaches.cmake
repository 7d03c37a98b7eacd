# The palette of a 3000 × 3000 JPEG cover, and the MP4 remuxer's throughput against a plain file copy.
ostrel_add_bench(NAME storeCachesBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreCachesBench.cpp LIBS OstrelStore)
