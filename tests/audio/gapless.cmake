# Gapless joins end to end through the deck loader: a signal split into three files per format.
ostrel_add_test(NAME audioGaplessTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GaplessTest.cpp
    LIBS OstrelAudio)
