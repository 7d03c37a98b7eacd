# The playback side of the Jellyfin client: audio sources against the fake server, plans, reports,
# mixes, lyrics and new playlists through a recording loader.
ostrel_add_test(NAME jellyfinPlaybackTest LABEL server
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PlaybackRequestsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AudioThreadTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JellyfinTestSupport.h
    LIBS OstrelJellyfin)

# ostrel-jellyfin run against the fake server.
ostrel_add_test(NAME jellyfinToolTest LABEL server
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolFetchTest.cpp
    LIBS OstrelCore nlohmann_json::nlohmann_json)
add_dependencies(jellyfinToolTest ostrel-jellyfin)
