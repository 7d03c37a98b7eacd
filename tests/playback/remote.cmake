ostrel_add_test(NAME playerHandoffTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerHandoffTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteFakes.cpp
    LIBS OstrelPlayback)
ostrel_add_test(NAME playerRemoteTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerRemoteTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteFakes.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback)
