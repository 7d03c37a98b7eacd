# ostrel-offline: the offline index's records as JSON lines (secrets redacted), and download, remove and
# status of kept collections through the real download store against a server.
ostrel_add_tool(NAME ostrel-offline
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/offline/main.cpp ${CMAKE_CURRENT_LIST_DIR}/common/AccountFile.cpp
    LIBS OstrelStore OstrelJellyfin Qt6::Core)
target_compile_definitions(ostrel-offline PRIVATE OSTREL_VERSION="${PROJECT_VERSION}")
