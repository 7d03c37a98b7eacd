ostrel_add_test(NAME uiImageDecodingTest LABEL ui PROGRAM uiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageDecodingTest.cpp
    LIBS OstrelUI)
