# The track table at 20 000 rows: building and sorting per column (under 50 ms each), a type-to-select
# match, and the frame time of the 1100 × 760 window scrolled by 28 and 1 000 points (under 8 ms).
ostrel_add_bench(NAME trackTableBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackTableBench.cpp
    LIBS OstrelUI OstrelUIplugin Qt6::Quick)
