ostrel_add_test(NAME playerHandoffTest LABEL player
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerHandoffTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback)
