# The session's artwork images: size steps, the bounded memory cache, and loads through the artwork
# disk cache from the fake Jellyfin.
ostrel_add_test(NAME screensArtworkTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArtworkImagesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArtworkMemoryCacheTest.cpp
    LIBS OstrelScreens OstrelJellyfin)
