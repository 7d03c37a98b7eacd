# Platform services: settings stores, paths, text services, and the fake Jellyfin server of the tests.
add_executable(settingsStoreWriter ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreWriter.cpp)
target_compile_options(settingsStoreWriter PRIVATE ${OSTREL_WARNINGS})
target_include_directories(settingsStoreWriter PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(settingsStoreWriter PRIVATE OstrelPlatform)

ostrel_add_test(NAME platformSettingsTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AsyncTestSupport.h
    LIBS OstrelPlatform
    DEPENDS settingsStoreWriter DEFINES OSTREL_SETTINGS_WRITER="$<TARGET_FILE:settingsStoreWriter>")

ostrel_add_test(NAME platformTextTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextServicesTest.cpp
    LIBS OstrelPlatform)

ostrel_add_test(NAME platformPathsTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SafePathTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AppPathsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AtomicFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FreshMemoryTest.cpp
    LIBS OstrelPlatform)

ostrel_add_test(NAME fakeJellyfinTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FakeJellyfinTest.cpp
    LIBS OstrelPlatform Qt6::Network)
