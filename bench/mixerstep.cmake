# One mixer step: 4096 frames with gain, soft clip and an equal-power crossfade (target under 20 µs).
ostrel_add_bench(NAME audioMixerStepBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MixerStepBench.cpp LIBS OstrelAudio)
