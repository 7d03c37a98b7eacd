# Core rules: server address, errors and version, settings-backed values, audio sources, name and
# genre rules, the order of sort keys, disc groups, badges, transitions, palette, reorder, now-playing snapshot, routes.
ostrel_add_test(NAME coreRulesTest LABEL core PROGRAM coreTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ServerAddressTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LaunchSplashAndRouteTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioSourceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SettingsValuesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaybackRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ValueFormsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NameRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SortKeyOrderTest.cpp
    LIBS OstrelCore)
