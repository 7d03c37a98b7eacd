# ostrel-remote serve|list|status|send|watch|keygen: the play-on transport from the command line (an
# in-memory player to serve, and a controller to find, ask, command and watch players).
ostrel_add_tool(NAME ostrel-remote
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/remote/main.cpp ${CMAKE_CURRENT_LIST_DIR}/remote/MemoryPlayer.cpp
    LIBS OstrelRemote)
