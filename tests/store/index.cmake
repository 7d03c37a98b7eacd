# The offline index on real SQLite files: records, files, failed writes, bad files.
ostrel_add_test(NAME storeIndexTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OfflineIndexTest.cpp
    LIBS OstrelStore)
# A writer process killed with SIGKILL hundreds of times; the index must stay whole.
ostrel_add_test(NAME storeIndexCrashTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OfflineIndexCrashTest.cpp
    LIBS OstrelStore)
# The ostrel-offline tool over a real index.
ostrel_add_test(NAME storeOfflineToolTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OfflineToolTest.cpp
    LIBS OstrelStore DEPENDS ostrel-offline)
