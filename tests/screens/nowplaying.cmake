# Now Playing: the session's player model, the Now Playing model and the artwork wash model over a
# real Player (fake engine, scripted server), and the screen's Quick Tests (nowplayingqml) over a
# session with such a Player, offscreen.
ostrel_add_test(NAME screensNowPlayingTest LABEL screens GUI OFFSCREEN PROGRAM screensGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp ${CMAKE_CURRENT_LIST_DIR}/NowPlayingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRig.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRig.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingScreenTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick Qt6::QuickTest
    DEFINES OSTREL_NOW_PLAYING_QML="${CMAKE_CURRENT_LIST_DIR}/nowplayingqml")
