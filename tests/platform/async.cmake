# The async kit: cancellation, owner guard, clocks and sleeps, task scopes and groups, channels, threads.
ostrel_add_test(NAME platformAsyncTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AsyncCancellationTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncClockTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncTaskTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncChannelTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncThreadTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncTestSupport.h
    LIBS OstrelPlatform)
