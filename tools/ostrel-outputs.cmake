# ostrel-outputs [--seconds N]: prints the output route and the output-device events (rate changes, route
# lost) as JSON lines while the sound server's outputs change.
add_executable(ostrel-outputs ${CMAKE_CURRENT_LIST_DIR}/outputs/main.cpp)
target_compile_options(ostrel-outputs PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(ostrel-outputs PRIVATE OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
