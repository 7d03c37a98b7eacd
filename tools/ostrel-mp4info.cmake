# ostrel-mp4info FILE: prints the parsed MP4 movie (tracks, samples, durations, gapless range) as JSON.
add_executable(ostrel-mp4info ${CMAKE_CURRENT_LIST_DIR}/mp4info/main.cpp)
target_compile_options(ostrel-mp4info PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(ostrel-mp4info PRIVATE OstrelAudio Qt6::Core)
