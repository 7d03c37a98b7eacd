# The JSON codec of the stored forms: writing and reading 5,000 full tracks.
ostrel_add_bench(NAME coreJsonBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreJsonBench.cpp LIBS OstrelCore)
