# The Player with the real engine, the Jellyfin client against the fake server and the outbox store.
ostrel_add_test(NAME playerWithServerTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerWithServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ServedAlbum.cpp ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
    LIBS OstrelPlayback)
