# The artwork colour sampler, the artwork disk cache against the fake Jellyfin, and the kept covers.
ostrel_add_test(NAME storeArtworkTest LABEL store PROGRAM storeTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ArtworkColorSamplerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ArtworkDiskCacheTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KeptCoversTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ImageFixtures.h
    LIBS OstrelStore)
