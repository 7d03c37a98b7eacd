# ostrel-play [--out FILE.wav] [--rate R] [--fade S | --gapless] [--gain DB] FILE...: plays files through
# the real audio engine to PulseAudio, or into a WAV file, printing the engine's events as JSON lines.
ostrel_add_tool(NAME ostrel-play
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/play/main.cpp
    LIBS OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
