# Home feed, mixes, radio batches and listening history.
ostrel_add_test(NAME coreHomeTest LABEL home PROGRAM coreTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HomeCalendarTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeSettingsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayContextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ListeningHistoryTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RecentListsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RadioBatchTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeSnapshotTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MixSelectionTest.cpp
    LIBS OstrelCore
    UNITY_SKIP ${CMAKE_CURRENT_LIST_DIR}/RecentListsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MixSelectionTest.cpp)
