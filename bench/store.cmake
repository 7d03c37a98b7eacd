# The offline index with 20 000 download records: open, list one account's downloads, look one up,
# record one.
ostrel_add_bench(NAME storeIndexBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreIndexBench.cpp LIBS OstrelStore)
