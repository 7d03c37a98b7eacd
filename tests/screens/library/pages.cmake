# The library pages' state behind their QML: the album page (texts, the play disc over a real Player
# with a fake engine), the artists browser's columns over its model on a scripted server, and the
# links of the category grids' rows.
ostrel_add_test(NAME libraryPagesTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryPagesTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFixture.h
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
# The library pages' Quick Tests (tests/screens/library/qml/pages) run in screensQuickTest, over PagesRig.
