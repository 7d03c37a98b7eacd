# ostrel-decode FILE [--rate R] [--out FILE.f32]: runs a file through the engine's byte reader, packet
# source, decoder and resampler and writes the playable range as interleaved stereo float32 LE.
add_executable(ostrel-decode ${CMAKE_CURRENT_LIST_DIR}/decode/main.cpp)
target_compile_options(ostrel-decode PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(ostrel-decode PRIVATE OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
