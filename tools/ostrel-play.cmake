# ostrel-play [--out FILE.wav] [--rate R] [--fade S | --gapless] [--gain DB] FILE...: plays files through
# the real audio engine to PulseAudio, or into a WAV file, printing the engine's events as JSON lines.
add_executable(ostrel-play ${CMAKE_CURRENT_LIST_DIR}/play/main.cpp)
target_compile_options(ostrel-play PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(ostrel-play PRIVATE OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
