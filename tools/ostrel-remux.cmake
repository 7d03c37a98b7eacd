# ostrel-remux IN OUT: rewrites a fragmented MP4 file into a plain one with the offline library's remuxer.
ostrel_add_tool(NAME ostrel-remux
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/remux/main.cpp
    LIBS OstrelStore)
