# Play-on and watch link messages, the remote-target reducer and the link rules.
# The player order is checked in the root collation, as with no locale set.
ostrel_add_test(NAME coreLinkTest LABEL link TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RemoteTargetTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteDiscoveryTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LinkMessagesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LinkRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WatchMessagesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WatchSettingsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RemoteLinkInterfacesTest.cpp
    LIBS OstrelCore)
set_property(TEST coreLinkTest PROPERTY ENVIRONMENT_MODIFICATION "LANG=unset:" "LC_ALL=unset:" "LC_COLLATE=unset:")
