# ostrel-jellyfin --server URL COMMAND [ARGS]: talks to a Jellyfin server through the client
# (probe, sign-in, library reads; plans, audio bytes, lyrics, mixes, radio and play reports) and prints each result as the JSON form of the domain value.
ostrel_add_tool(NAME ostrel-jellyfin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/AccountFile.cpp ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp
            ${CMAKE_CURRENT_LIST_DIR}/jellyfin/main.cpp ${CMAKE_CURRENT_LIST_DIR}/jellyfin/PlaybackCommands.cpp
            ${CMAKE_CURRENT_LIST_DIR}/jellyfin/NotingLoader.cpp
    LIBS OstrelJellyfin Qt6::Core nlohmann_json::nlohmann_json)
target_compile_definitions(ostrel-jellyfin PRIVATE OSTREL_VERSION="${PROJECT_VERSION}")
