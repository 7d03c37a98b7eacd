# The core value types and their JSON forms.
ostrel_add_test(NAME coreValuesTest LABEL core
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/JsonCodecTest.cpp
    LIBS OstrelCore)
