# The mixer and timeline, the engine core in a deterministic simulation (virtual-clock sink, scripted
# decks), the facade, and ostrel-play on the PulseAudio null sink and through the file sink.
ostrel_add_test(NAME audioMixerTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ScriptedDecks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MixerTest.cpp
    LIBS OstrelAudio)
ostrel_add_test(NAME audioEngineCoreTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ScriptedDecks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineSimulation.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineCoreTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineRulesTest.cpp
    LIBS OstrelAudio)
ostrel_add_test(NAME audioOstrelPlayTest LABEL audio
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DemuxSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OstrelPlayTest.cpp
    LIBS OstrelAudio)
add_dependencies(audioOstrelPlayTest ostrel-play ostrel-decode)
ostrel_add_test(NAME audioEngineFacadeTest LABEL audio PROGRAM audioTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ScriptedDecks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioEngineTest.cpp
    LIBS OstrelAudio Qt6::Test)
# It plays in real time to the sound server and records its monitor: nothing else runs beside it.
set_tests_properties(audioOstrelPlayTest PROPERTIES RUN_SERIAL TRUE)
