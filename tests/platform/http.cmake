# The HTTP loader against local servers on 127.0.0.1, and its redirect rule.
ostrel_add_test(NAME platformHttpTest LABEL platform PROGRAM platformTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpLoaderTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/HttpRedirectTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/HttpRecordingLoaderTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/AsyncTestSupport.h
    LIBS OstrelPlatform Qt6::Network PkgConfig::HTTPLIB)
