# The outbox store, the history stores and the network monitor over a real index and a scripted server.
ostrel_add_test(NAME storeOutboxTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutboxStoreTest.cpp
    LIBS OstrelStore)
ostrel_add_test(NAME storeHistoryTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HistoryAndNetworkTest.cpp
    LIBS OstrelStore)
