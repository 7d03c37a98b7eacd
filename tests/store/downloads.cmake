# The download queue over the real transfer service and the fake Jellyfin: resumes, failures, the
# start-up sweep and recording.
ostrel_add_test(NAME storeDownloadTransferTest LABEL store PROGRAM storeTests TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadTransferTest.cpp
    LIBS OstrelStore)
# ostrel-offline killed with SIGKILL half-way through an album, then run again.
ostrel_add_test(NAME storeDownloadKillTest LABEL store PROGRAM storeTests TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadKillTest.cpp
    LIBS OstrelStore DEPENDS ostrel-offline)
# The download store over the real queue: the storage limit, late answers and events, offline views.
ostrel_add_test(NAME storeDownloadStoreTest LABEL store PROGRAM storeTests TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadStoreTest.cpp
    LIBS OstrelStore)
# The playlist sync store over the real queue: passes, late requests, statuses and kept covers.
ostrel_add_test(NAME storePlaylistSyncTest LABEL store GUI TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaylistSyncStoreTest.cpp
    LIBS OstrelStore)
# The download queue's rules over a scripted transfer session: slots, limit stop, retries, adoption.
ostrel_add_test(NAME storeDownloadQueueTest LABEL store PROGRAM storeTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadQueueTest.cpp
    LIBS OstrelStore)
