# Packet sources: the MP4 box reader, movie and packet source, and the file-stream packet source.
ostrel_add_test(NAME audioDemuxTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4BoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4MovieTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4PacketSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileStreamPacketSourceTest.cpp
    LIBS OstrelAudio)

# A libFuzzer target for the MP4 parser, built with clang when it is installed (libFuzzer needs it; the
# rest of the project may be built with g++), and run for a bounded time as a test.
if(OSTREL_CLANGXX)
    set(mp4_fuzz_sources
        ${PROJECT_SOURCE_DIR}/OstrelAudio/io/AudioReadError.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Box.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Movie.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4PacketSource.cpp
        ${CMAKE_CURRENT_LIST_DIR}/fuzz/MP4ParseFuzzer.cpp)
    set(mp4_fuzzer ${CMAKE_CURRENT_BINARY_DIR}/mp4-parse-fuzzer)
    add_custom_command(OUTPUT ${mp4_fuzzer}
        COMMAND ${OSTREL_CLANGXX} -std=c++20 -g -O1 -fPIC -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${PROJECT_SOURCE_DIR}
            "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            ${mp4_fuzz_sources} $<TARGET_FILE:Qt6::Core> -o ${mp4_fuzzer}
        DEPENDS ${mp4_fuzz_sources}
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Box.h ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Movie.h
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4PacketSource.h ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/PacketSource.h
        COMMENT "Building the MP4 parser fuzzer with clang"
        COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(audioMP4ParseFuzzer ALL DEPENDS ${mp4_fuzzer})
    add_test(NAME audioMP4ParseFuzz
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fuzz/run-mp4-fuzzer.sh ${mp4_fuzzer} ${CMAKE_CURRENT_BINARY_DIR}/mp4-fuzz-corpus 60)
    set_tests_properties(audioMP4ParseFuzz PROPERTIES LABELS audio TIMEOUT 300)
endif()
