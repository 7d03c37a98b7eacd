# ostrel-mp4info FILE: prints the parsed MP4 movie (tracks, samples, durations, gapless range) as JSON.
ostrel_add_tool(NAME ostrel-mp4info
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/mp4info/main.cpp
    LIBS OstrelAudio Qt6::Core)
