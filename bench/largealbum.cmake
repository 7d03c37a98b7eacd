# The album page of a 5 000-track album: from the server's answer to the first frame with its rows
# (under a second), and a change of the favourite marks.
ostrel_add_bench(NAME largeAlbumBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LargeAlbumBench.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelTestSupport Qt6::Quick)
