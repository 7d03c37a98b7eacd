# The stream cache: index, lookup, prefetch window and downloads against the fake Jellyfin.
ostrel_add_test(NAME storeStreamCacheTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StreamCacheTest.cpp
    LIBS OstrelStore)
ostrel_add_test(NAME storeFakeServerFilesTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeJellyfinFilesTest.cpp
    LIBS OstrelPlatform)
