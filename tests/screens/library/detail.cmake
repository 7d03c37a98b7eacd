# The detail pages' models (album, artist, playlist) over a scripted server and fake downloads, and the
# queue actions of the library context over a real Player with a fake engine.
ostrel_add_test(NAME screensDetailTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlbumModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArtistModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaylistModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/QueueActionsTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
# The album page's model in a signed-in session of the composition root against the fake Jellyfin.
ostrel_add_test(NAME screensDetailServerTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DetailOverServerTest.cpp LIBS Ostrel)
