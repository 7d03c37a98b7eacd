# The playlist editor of a 5 000-entry playlist: from edit mode to the first frame with its rows (under a
# second, under 100 MB more than the playlist page), and one move and one removal to the next frame.
ostrel_add_bench(NAME playlistEditorBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaylistEditorBench.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelTestSupport Qt6::Quick)
