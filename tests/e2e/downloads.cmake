# Downloads on the real application: what ostrel-offline keeps is listed on the Downloads page and
# plays from its file; the album page's download action keeps an album offline and removes it again.
# Alone on the display like the other journeys.
ostrel_add_test(NAME e2eDownloadsTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadsJourneyTest.cpp LIBS OstrelE2eSupport Qt6::DBus)
add_dependencies(e2eDownloadsTest ostrel ostrel-offline)
target_compile_definitions(e2eDownloadsTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_OFFLINE_BINARY="$<TARGET_FILE:ostrel-offline>")
set_tests_properties(e2eDownloadsTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)
