ostrel_add_test(NAME playerTest LABEL player
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback)
