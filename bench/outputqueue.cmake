# The output renderer's frame queue: a chunk written by the engine thread, a 10 ms read by the sound
# server's write callback, and that callback's conversion to an integer device format.
ostrel_add_bench(NAME audioOutputQueueBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutputQueueBench.cpp LIBS OstrelAudio)
