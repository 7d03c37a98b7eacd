# ostrel-decode FILE [--rate R] [--out FILE.f32]: runs a file through the engine's byte reader, packet
# source, decoder and resampler and writes the playable range as interleaved stereo float32 LE.
ostrel_add_tool(NAME ostrel-decode
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/decode/main.cpp
    LIBS OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
