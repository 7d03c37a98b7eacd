# ostrel-offline --data DIR list KIND: prints the offline index's records as JSON lines, secrets redacted.
ostrel_add_tool(NAME ostrel-offline
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/offline/main.cpp
    LIBS OstrelStore Qt6::Core)
