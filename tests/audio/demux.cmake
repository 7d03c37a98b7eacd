# Packet sources: the MP4 box reader, movie and packet source, and the file-stream packet source.
ostrel_add_test(NAME audioDemuxTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4BoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4MovieTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MP4PacketSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileStreamPacketSourceTest.cpp
    LIBS OstrelAudio)
