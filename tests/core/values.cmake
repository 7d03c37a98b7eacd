# The core value types: the JSON codec, every stored or sent form, and the rules that go with them.
ostrel_add_test(NAME coreValuesTest LABEL core PROGRAM coreTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/JsonCodecTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StoredFormsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ValueRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DownloadRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayOutboxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StreamCacheKeysTest.cpp
    LIBS OstrelCore
    UNITY_SKIP ${CMAKE_CURRENT_LIST_DIR}/StreamCacheKeysTest.cpp)
