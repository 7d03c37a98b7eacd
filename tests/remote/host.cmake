# The play-on host in the application layer: speaker mode and the desktop's keep-awake services (stand-ins
# on the private buses of scripts/test), the play-on settings model, the host and the play-on session.
# They serve names on the shared session and system buses (the keep-awake services the application
# calls), so no other play-on test and no test of the application runs beside them.
ostrel_add_test(NAME remoteHostTest LABEL remote PROGRAM remoteHostTests LOCK playOnPeers ostrelSessionBusName
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SpeakerModeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteSettingsModelTest.cpp
    LIBS Ostrel Qt6::Test)
# The play-on session and the host over a Player with a fake engine, a scripted server and a recording
# command layer; keys in the Secret Service of scripts/test; listeners on 127.0.0.1.
ostrel_add_test(NAME remoteSessionTest LABEL remote PROGRAM remoteHostTests LOCK playOnPeers ostrelSessionBusName
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemoteSessionTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTestSupport.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS Ostrel Qt6::Test)
ostrel_add_test(NAME remotePlayerHostTest LABEL remote PROGRAM remoteHostTests LOCK playOnPeers ostrelSessionBusName
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemotePlayerHostTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTestSupport.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS Ostrel)
# Two ostrel-player processes serving each other through the private avahi-daemon, against the fake
# Jellyfin (skipped without the daemon).
ostrel_add_test(NAME remotePlayOnToolTest LABEL remote
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlayOnToolTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/ServedAlbum.cpp
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
    LIBS OstrelAudio Qt6::Core)
add_dependencies(remotePlayOnToolTest ostrel-player)
set_tests_properties(remotePlayOnToolTest PROPERTIES RESOURCE_LOCK playOnPeers)
