# Now Playing: the session's player model, the Now Playing model and the artwork wash model over a
# real Player (fake engine, scripted server), and the screen's Quick Tests (nowplayingqml) over a
# session with such a Player, offscreen.
ostrel_add_test(NAME screensNowPlayingTest LABEL screens GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NowPlayingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRig.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NowPlayingRig.h ${CMAKE_CURRENT_LIST_DIR}/NowPlayingScreenTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick Qt6::QuickTest)
target_compile_definitions(screensNowPlayingTest PRIVATE
    OSTREL_NOW_PLAYING_QML="${CMAKE_CURRENT_LIST_DIR}/nowplayingqml")
set_tests_properties(screensNowPlayingTest PROPERTIES ENVIRONMENT_MODIFICATION
    "QT_QPA_PLATFORM=set:offscreen;QT_QUICK_BACKEND=set:software")
