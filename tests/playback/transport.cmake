ostrel_add_test(NAME playerTransportTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerTransportTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback)
ostrel_add_test(NAME playerMprisTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MprisTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback Qt6::DBus)
