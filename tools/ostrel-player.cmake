# ostrel-player --server URL --account FILE [--out FILE.wav] ... COMMAND: the Player with the real audio
# engine and a Jellyfin server, printing state, engine events, play reports and outbox steps as JSON lines.
ostrel_add_tool(NAME ostrel-player
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/player/main.cpp ${CMAKE_CURRENT_LIST_DIR}/common/AccountFile.cpp
        ${CMAKE_CURRENT_LIST_DIR}/player/Commands.cpp ${CMAKE_CURRENT_LIST_DIR}/player/Serve.cpp
    LIBS Ostrel Qt6::Core nlohmann_json::nlohmann_json)
target_compile_definitions(ostrel-player PRIVATE OSTREL_VERSION="${PROJECT_VERSION}")
