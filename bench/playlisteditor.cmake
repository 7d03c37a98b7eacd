# The playlist editor of a 5 000-entry playlist: from "Edit Playlist…" to its first rows (under a
# second) and its memory beside the page's (under 100 MB more), one removal and one move.
ostrel_add_bench(NAME playlistEditorBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaylistEditorBench.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelTestSupport Qt6::Quick)
