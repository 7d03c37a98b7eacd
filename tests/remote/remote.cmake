# The play-on transport. The tests that open sockets, advertise or start processes run one at a time
# (resource playOnPeers, which the end-to-end journeys hold too); other tests may run beside them.
ostrel_add_test(NAME remoteFrameTest LABEL remote PROGRAM remoteHostTests LOCK playOnPeers ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RemoteFrameTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AvahiEndpointTest.cpp
    LIBS OstrelRemote)
# The link and the player server over TLS-PSK on 127.0.0.1, with manual clocks.
ostrel_add_test(NAME remoteLinkTest LABEL remote
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteLinkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemotePlayerServerTest.cpp
    LIBS OstrelRemote)
set_tests_properties(remoteLinkTest PROPERTIES RESOURCE_LOCK playOnPeers)
# Advertising and browsing through the private avahi-daemon of scripts/test (skipped without it).
ostrel_add_test(NAME remoteDiscoveryTest LABEL remote
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteDiscoveryTest.cpp
    LIBS OstrelRemote)
set_tests_properties(remoteDiscoveryTest PROPERTIES RESOURCE_LOCK playOnPeers
    ENVIRONMENT_MODIFICATION "GTEST_FILTER=set:-RemoteDiscoveryWithoutAvahiTest.*:RemoteDiscoveryLateDaemonTest.*")
# libdbus keeps the first system bus address it read, so the case without a bus runs in a process of its own.
add_test(NAME remoteDiscoveryWithoutAvahiTest COMMAND remoteDiscoveryTest)
set_tests_properties(remoteDiscoveryWithoutAvahiTest PROPERTIES LABELS remote TIMEOUT 120
    ENVIRONMENT "GTEST_FILTER=RemoteDiscoveryWithoutAvahiTest.*")
# A daemon that starts late and restarts, on a system bus of the test's own (a process of its own too).
add_test(NAME remoteDiscoveryLateDaemonTest COMMAND remoteDiscoveryTest)
set_tests_properties(remoteDiscoveryLateDaemonTest PROPERTIES LABELS remote TIMEOUT 300 RESOURCE_LOCK playOnPeers
    ENVIRONMENT "GTEST_FILTER=RemoteDiscoveryLateDaemonTest.*")
# Two ostrel-remote processes through the private avahi-daemon (skipped without it).
ostrel_add_test(NAME remoteToolTest LABEL remote
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteToolTest.cpp
    LIBS OstrelRemote)
add_dependencies(remoteToolTest ostrel-remote)
set_tests_properties(remoteToolTest PROPERTIES RESOURCE_LOCK playOnPeers)
# libFuzzer over what a peer can send: the frame reader and the message decoder (with clang, like the
# audio fuzzers; run for OSTREL_FUZZ_SECONDS as a test).
if(COMMAND ostrel_add_fuzzer)
    file(GLOB remote_fuzz_headers ${PROJECT_SOURCE_DIR}/OstrelRemote/*.h ${PROJECT_SOURCE_DIR}/OstrelCore/*/*.h)
    ostrel_add_fuzzer(TARGET remoteFrameFuzzer TEST remoteFrameFuzz OUTPUT remote-frame-fuzzer
        LABEL remote
        SEEDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds
        HEADERS ${remote_fuzz_headers}
        SOURCES
            ${PROJECT_SOURCE_DIR}/OstrelRemote/RemoteFrame.cpp
            ${PROJECT_SOURCE_DIR}/OstrelRemote/RemoteMessage.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/json/Json.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/json/UuidText.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/link/PlayerCommand.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/link/PlayerState.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/link/RemoteCommandID.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/link/RemoteTiming.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/playback/ElapsedPosition.cpp
            ${PROJECT_SOURCE_DIR}/OstrelCore/values/Track.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fuzz/RemoteFrameFuzzer.cpp)
endif()
