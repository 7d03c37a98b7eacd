# The output renderers (frame queue, virtual-clock, WAV file and sound-server sinks) and the output
# device and route observers. The sound-server tests need PULSE_SERVER (scripts/test starts a daemon with
# a null sink); without one they fail.
ostrel_add_test(NAME audioOutputTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/OutputSinkTest.cpp
    LIBS OstrelAudio)
