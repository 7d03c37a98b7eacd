# Every developer tool misused the way a newcomer misuses it: the exit status, and one readable
# sentence on standard error that names the input; and the text helpers the tools share.
ostrel_add_test(NAME toolMisuseTest LABEL tools
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolMisuseTest.cpp ${PROJECT_SOURCE_DIR}/tools/common/ToolMessages.cpp
    LIBS OstrelCore Qt6::Network nlohmann_json::nlohmann_json
    DEPENDS ostrel-decode ostrel-mp4info ostrel-remux ostrel-jellyfin ostrel-play ostrel-player ostrel-offline
            ostrel-outputs ostrel-remote ostrel-ctl)
