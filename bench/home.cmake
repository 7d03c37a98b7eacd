# Recording a play into a full listening history, the Recently played row, and the weighted shuffle of
# an artist pool of 500 tracks.
ostrel_add_bench(NAME homeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/HomeBench.cpp LIBS OstrelCore)
