# ostrel-jellyfin --server URL COMMAND [ARGS]: talks to a Jellyfin server through the client
# (probe, sign-in, library reads; plans, audio bytes, lyrics, mixes, radio and play reports) and prints each result as the JSON form of the domain value.
add_executable(ostrel-jellyfin ${CMAKE_CURRENT_LIST_DIR}/jellyfin/main.cpp ${CMAKE_CURRENT_LIST_DIR}/jellyfin/PlaybackCommands.cpp)
target_compile_options(ostrel-jellyfin PRIVATE ${OSTREL_WARNINGS})
target_compile_definitions(ostrel-jellyfin PRIVATE OSTREL_VERSION="${PROJECT_VERSION}")
target_link_libraries(ostrel-jellyfin PRIVATE OstrelJellyfin Qt6::Core nlohmann_json::nlohmann_json)
