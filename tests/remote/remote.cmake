# The play-on transport. The tests that open sockets, advertise or start processes run one at a time.
ostrel_add_test(NAME remoteFrameTest LABEL remote
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RemoteFrameTest.cpp
    LIBS OstrelRemote)
