# Decoding and resampling (44.1 -> 48 kHz) five minutes of FLAC, AAC, ALAC and MP3 through the engine's
# own path. The inputs are made with the ffmpeg command at run time in a temporary folder.
ostrel_add_bench(NAME audioDecodeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioDecodeBench.cpp ${OSTREL_QT_BENCH_MAIN} LIBS OstrelAudio)
