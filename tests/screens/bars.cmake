# The player bars' neighbours: the play-on chooser, queue page and lyrics page models over a real
# Player (fake engine, scripted server, a hand-driven players browser).
ostrel_add_test(NAME barsModelsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BarsModelsTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/RemoteFakes.cpp
    LIBS OstrelScreens)
