# The radio service over a scripted MusicServer.
ostrel_add_test(NAME radioServiceTest LABEL server PROGRAM serverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RadioServiceTest.cpp
    LIBS OstrelServer)
