# The library's shared vocabulary: the count and duration texts, categories, routes, the navigator and
# the downloaded-only switch; the account's edits (optimistic favourites, revisions, the notice and its
# timer); the library context's track sources, play and playlist follow-up over a real Player with a
# fake engine, a scripted server, fake downloads and a watch model over memory settings.
ostrel_add_test(NAME screensLibraryTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryTextTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LibraryNavigationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryEditsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LibraryContextTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
