# Packet sources: the MP4 box reader, movie and packet source, and the file-stream packet source.
ostrel_add_test(NAME audioDemuxTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4BoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4MovieTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4PacketSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileStreamPacketSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HostileInputTest.cpp
    LIBS OstrelAudio)
# ostrel-decode and ostrel-mp4info from the command line: --help, errors in words, exit statuses.
ostrel_add_test(NAME audioDecodeToolsTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DecodeToolsTest.cpp
    LIBS OstrelAudio DEPENDS ostrel-decode ostrel-mp4info)

# Two libFuzzer targets, built with clang when it is installed (libFuzzer needs it; the rest of the
# project may be built with g++), and each run for a bounded time as a test: the MP4 parser alone, and
# the whole decode path (sniffing, both packet sources, the decoder) over any bytes. Their corpus is
# seeded with small files made by ffmpeg at run time and the crafted seeds in fuzz/seeds.
if(OSTREL_CLANGXX)
    # How long each fuzzer runs as a test (CTest's time-out for it is this plus 240 s).
    set(OSTREL_FUZZ_SECONDS 30 CACHE STRING "Seconds each libFuzzer target runs as a test")
    # ostrel_add_fuzzer(TARGET target TEST name OUTPUT file SOURCES … [LIBS imported targets] [LABEL label]
    # [SEEDS dir] [HEADERS files…]): builds OUTPUT from SOURCES with clang, libFuzzer and the sanitizers,
    # against Qt Core and the LIBS, and runs it for OSTREL_FUZZ_SECONDS as the test NAME (label audio and the
    # crafted seeds of fuzz/seeds unless given; a change to HEADERS rebuilds it, as one to the engine's
    # headers does).
    function(ostrel_add_fuzzer)
        cmake_parse_arguments(ARG "" "TARGET;TEST;OUTPUT;LABEL;SEEDS" "SOURCES;LIBS;HEADERS" ${ARGN})
        if(NOT ARG_LABEL)
            set(ARG_LABEL audio)
        endif()
        if(NOT ARG_SEEDS)
            set(ARG_SEEDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz/seeds)
        endif()
        set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT})
        set(includes "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
        set(links $<TARGET_FILE:Qt6::Core>)
        foreach(lib IN LISTS ARG_LIBS)
            list(APPEND includes "-I$<JOIN:$<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
            list(APPEND links "$<TARGET_PROPERTY:${lib},INTERFACE_LINK_LIBRARIES>")
        endforeach()
        file(GLOB headers ${PROJECT_SOURCE_DIR}/OstrelAudio/*/*.h ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz/*.h)
        add_custom_command(OUTPUT ${fuzzer}
            COMMAND ${OSTREL_CLANGXX} -std=c++20 -gline-tables-only -O1 -fPIC -Wall -Wextra
                -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                -I${PROJECT_SOURCE_DIR} ${includes} ${ARG_SOURCES} ${links} -o ${fuzzer}
            DEPENDS ${ARG_SOURCES} ${headers} ${ARG_HEADERS}
            COMMENT "Building ${ARG_OUTPUT} with clang"
            COMMAND_EXPAND_LISTS VERBATIM)
        add_custom_target(${ARG_TARGET} ALL DEPENDS ${fuzzer})
        add_test(NAME ${ARG_TEST}
            COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz/run-fuzzer.sh ${fuzzer} ${fuzzer}-corpus ${OSTREL_FUZZ_SECONDS}
                ${ARG_SEEDS})
        math(EXPR timeout "${OSTREL_FUZZ_SECONDS} + 240")
        # Started early (computing all along, they pair well with the tests that wait).
        set_tests_properties(${ARG_TEST} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${timeout} COST 500)
    endfunction()

    ostrel_add_fuzzer(TARGET audioMP4ParseFuzzer TEST audioMP4ParseFuzz OUTPUT mp4-parse-fuzzer
        SOURCES
            ${PROJECT_SOURCE_DIR}/OstrelAudio/io/AudioReadError.cpp
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/PacketSource.cpp
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Box.cpp
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4Movie.cpp
            ${PROJECT_SOURCE_DIR}/OstrelAudio/demux/MP4PacketSource.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fuzz/MP4ParseFuzzer.cpp)
    ostrel_add_fuzzer(TARGET audioDecodeFuzzer TEST audioDecodeFuzz OUTPUT decode-fuzzer
        SOURCES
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
            ${PROJECT_SOURCE_DIR}/OstrelPlatform/system/FreshMemory.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fuzz/DecodeFuzzer.cpp
        LIBS PkgConfig::FFMPEG)
endif()
