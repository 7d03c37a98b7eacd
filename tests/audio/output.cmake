# The output renderers (frame queue, virtual-clock, WAV file and sound-server sinks) and the output
# device and route observers. The sound-server tests need PULSE_SERVER (scripts/test starts a daemon with
# a null sink); without one they fail.
ostrel_add_test(NAME audioOutputTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/OutputSinkTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OutputRouteTest.cpp
    LIBS OstrelAudio)

# They change the daemon's default sink and record its monitor: nothing else runs beside them.
ostrel_add_test(NAME audioPulseOutputTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PulseOutputTest.cpp
    LIBS OstrelAudio)
set_tests_properties(audioPulseOutputTest PROPERTIES RUN_SERIAL TRUE)
