# Byte readers, sniffing, deck buffer, deck loader, decoder and resampler.
ostrel_add_test(NAME audioIOTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/FakeAudioSource.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ByteReaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ContainerSniffTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DeckBufferTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DeckLoaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineValuesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ResamplerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TrackDecoderTest.cpp
    LIBS OstrelAudio
    UNITY_SKIP ${CMAKE_CURRENT_LIST_DIR}/DeckLoaderTest.cpp)
