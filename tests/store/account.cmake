# The account and play-on key stores against the Secret Service that scripts/test starts.
ostrel_add_test(NAME storeAccountTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountKeyringTest.cpp
    LIBS OstrelStore)
