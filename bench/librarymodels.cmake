# The library's albums (20 000) and artists (5 000) pages filled from recorded-like server answers and
# sorted as downloaded music, with their jump-bar letters (under 50 ms each on one core).
ostrel_add_bench(NAME libraryModelsBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryModelsBench.cpp ${OSTREL_QT_BENCH_MAIN}
    LIBS OstrelScreens OstrelJellyfin GTest::gtest)
