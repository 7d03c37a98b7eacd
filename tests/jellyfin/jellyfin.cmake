# The Jellyfin client: wire records, dates and conversions; the request path through a recording
# loader; the client end to end against the fake Jellyfin server. The files whose fixtures share names
# with another file's (the client under test, the account's user) are compiled on their own.
ostrel_add_test(NAME jellyfinClientTest LABEL server PROGRAM serverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WireTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/RequestPathTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JellyfinServerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JellyfinTestSupport.h
    LIBS OstrelJellyfin nlohmann_json::nlohmann_json
    UNITY_SKIP ${CMAKE_CURRENT_LIST_DIR}/JellyfinServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RequestPathTest.cpp)
