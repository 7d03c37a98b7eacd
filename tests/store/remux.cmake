# The MP4 remuxer: hand-made fragmented files, and ffmpeg's fragmented output played through our decoder.
ostrel_add_test(NAME storeRemuxTest LABEL store PROGRAM storeTests
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4RemuxerTest.cpp
    LIBS OstrelStore)
ostrel_add_test(NAME storeRemuxFfmpegTest LABEL store PROGRAM storeTests
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4RemuxerFfmpegTest.cpp
    LIBS OstrelStore DEPENDS ostrel-remux ostrel-decode ostrel-play)
