# ostrel-outputs [--seconds N]: prints the output route and the output-device events (rate changes, route
# lost) as JSON lines while the sound server's outputs change.
ostrel_add_tool(NAME ostrel-outputs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/outputs/main.cpp
    LIBS OstrelAudio Qt6::Core nlohmann_json::nlohmann_json)
