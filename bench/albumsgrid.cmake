# The albums grid at 20 000 albums in an 1100 × 760 window: the first frame after the server's answer
# and a jump to the end (under 16 ms each), and the memory in use after scrolling it all with covers.
ostrel_add_bench(NAME albumsGridBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlbumsGridBench.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelJellyfin Qt6::Quick GTest::gtest)
