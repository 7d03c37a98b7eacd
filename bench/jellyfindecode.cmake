# Reading and converting a generated 20 000-album Jellyfin answer (time, and peak memory over the body).
ostrel_add_bench(NAME jellyfinDecodeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/JellyfinDecodeBench.cpp LIBS OstrelJellyfin)
