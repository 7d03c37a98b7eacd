ostrel_add_test(NAME uiLayoutTest LABEL ui PROGRAM uiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutRulesTest.cpp
    LIBS OstrelUI)
ostrel_add_test(NAME uiTokensTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TokensTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WashTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TextTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArtworkTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PaneHoldScopeTest.cpp
    LIBS OstrelUI)
