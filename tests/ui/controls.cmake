ostrel_add_test(NAME uiControlsTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MarqueeScrollerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ComputerNameTest.cpp ${CMAKE_CURRENT_LIST_DIR}/IconPreviewTest.cpp
    LIBS OstrelUI)
