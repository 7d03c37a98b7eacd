# The download queue over the real transfer service and the fake Jellyfin: resumes, failures, the
# start-up sweep and recording.
ostrel_add_test(NAME storeDownloadTransferTest LABEL store TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadTransferTest.cpp
    LIBS OstrelStore)
