# The home page's model: its state, snapshot, late answers, artist lines and starts over a scripted
# server and a real Player (fake engine); its layout rules and relative times; and what its refreshes
# ask the fake Jellyfin for, through the real client, read from the request log.
ostrel_add_test(NAME screensHomeTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HomeModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HomeOverServerTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens OstrelJellyfin)
