# The playback side of the Jellyfin client: audio sources against the fake server, plans, reports,
# mixes, lyrics and new playlists through a recording loader.
# A process that reports when its per-thread HTTP loaders go at exit.
add_executable(threadLoaderExit ${CMAKE_CURRENT_LIST_DIR}/ThreadLoaderExit.cpp)
target_compile_options(threadLoaderExit PRIVATE ${OSTREL_WARNINGS})
target_include_directories(threadLoaderExit PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(threadLoaderExit PRIVATE OstrelJellyfin)
ostrel_add_test(NAME jellyfinPlaybackTest LABEL server PROGRAM serverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PlaybackRequestsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AudioThreadTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JellyfinTestSupport.h
    LIBS OstrelJellyfin
    DEPENDS threadLoaderExit
    DEFINES OSTREL_THREAD_LOADER_EXIT="$<TARGET_FILE:threadLoaderExit>")

# ostrel-jellyfin run against the fake server.
ostrel_add_test(NAME jellyfinToolTest LABEL server PROGRAM serverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolFetchTest.cpp
    LIBS OstrelCore nlohmann_json::nlohmann_json
    DEPENDS ostrel-jellyfin
    UNITY_SKIP ${CMAKE_CURRENT_LIST_DIR}/ToolFetchTest.cpp)
