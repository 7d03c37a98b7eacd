# The downloads screens: the byte count text, the collection pages' download action, the Downloads
# page's model over laid-out downloads (a real Player with a fake engine for the track it plays) and
# the watch playlists model over a scripted server.
ostrel_add_test(NAME screensDownloadsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadsTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
