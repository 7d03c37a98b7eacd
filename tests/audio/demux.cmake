# Packet sources: the MP4 box reader, movie and packet source, and the file-stream packet source.
ostrel_add_test(NAME audioDemuxTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4BoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4MovieTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4PacketSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileStreamPacketSourceTest.cpp
    LIBS OstrelAudio)
# ostrel-decode and ostrel-mp4info from the command line: --help, errors in words, exit statuses.
ostrel_add_test(NAME audioDecodeToolsTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DecodeToolsTest.cpp
    LIBS OstrelAudio)
add_dependencies(audioDecodeToolsTest ostrel-decode ostrel-mp4info)

# Two libFuzzer targets, built with clang when it is installed (libFuzzer needs it; the rest of the
# project may be built with g++), and each run for a bounded time as a test: the MP4 parser alone, and
# the whole decode path (sniffing, both packet sources, the decoder) over any bytes. Their corpus is
# seeded with small files made by ffmpeg at run time and the crafted seeds in fuzz/seeds.
if(OSTREL_CLANGXX)
    set(mp4_fuzz_sources
        ${PROJECT_SOURCE_DIR}/OstrelAudio/io/AudioReadError.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/PacketSource.cpp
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
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fuzz/run-fuzzer.sh ${mp4_fuzzer} ${CMAKE_CURRENT_BINARY_DIR}/mp4-fuzz-corpus 60
            ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds)
    set_tests_properties(audioMP4ParseFuzz PROPERTIES LABELS audio TIMEOUT 300)

    set(decode_fuzz_sources
        ${PROJECT_SOURCE_DIR}/OstrelAudio/io/AudioReadError.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/io/AudioContainer.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/PacketSource.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/OpenedPacketSource.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Box.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Movie.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4PacketSource.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/ADTSHeader.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP3InfoTag.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/FileStreamParser.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/FileStreamPacketSource.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/decode/FFmpegHandles.cpp
        ${PROJECT_SOURCE_DIR}/OstrelAudio/decode/TrackDecoder.cpp
        ${PROJECT_SOURCE_DIR}/OstrelPlatform/system/Log.cpp
        ${CMAKE_CURRENT_LIST_DIR}/fuzz/DecodeFuzzer.cpp)
    set(decode_fuzzer ${CMAKE_CURRENT_BINARY_DIR}/decode-fuzzer)
    file(GLOB decode_fuzz_headers ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/*.h ${PROJECT_SOURCE_DIR}/OstrelAudio/decode/*.h
        ${PROJECT_SOURCE_DIR}/OstrelAudio/io/*.h)
    add_custom_command(OUTPUT ${decode_fuzzer}
        COMMAND ${OSTREL_CLANGXX} -std=c++20 -g -O1 -fPIC -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${PROJECT_SOURCE_DIR}
            "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            "-I$<JOIN:$<TARGET_PROPERTY:PkgConfig::FFMPEG,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            ${decode_fuzz_sources} $<TARGET_FILE:Qt6::Core>
            "$<TARGET_PROPERTY:PkgConfig::FFMPEG,INTERFACE_LINK_LIBRARIES>" -o ${decode_fuzzer}
        DEPENDS ${decode_fuzz_sources} ${decode_fuzz_headers}
        COMMENT "Building the decode fuzzer with clang"
        COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(audioDecodeFuzzer ALL DEPENDS ${decode_fuzzer})
    add_test(NAME audioDecodeFuzz
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fuzz/run-fuzzer.sh ${decode_fuzzer}
            ${CMAKE_CURRENT_BINARY_DIR}/decode-fuzz-corpus 60 ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds)
    set_tests_properties(audioDecodeFuzz PROPERTIES LABELS audio TIMEOUT 300)
endif()
