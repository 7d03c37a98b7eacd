# The playback side of the Jellyfin client: audio sources against the fake server, plans, reports,
# mixes, lyrics and new playlists through a recording loader.
ostrel_add_test(NAME jellyfinPlaybackTest LABEL server
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PlaybackRequestsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JellyfinTestSupport.h
    LIBS OstrelJellyfin)
