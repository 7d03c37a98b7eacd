ostrel_add_test(NAME playerTest LABEL player PROGRAM playerTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerFakes.cpp
    LIBS OstrelPlayback)
# ostrel-player --mpris takes the media-player bus name the application's instances take, on the same bus.
ostrel_add_test(NAME playerEndToEndTest LABEL player LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerEndToEndTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ServedAlbum.cpp
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
    LIBS OstrelAudio Qt6::Core)
add_dependencies(playerEndToEndTest ostrel-player ostrel-decode)
