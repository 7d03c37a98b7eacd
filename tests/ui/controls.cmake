ostrel_add_test(NAME uiControlsTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MarqueeScrollerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ComputerNameTest.cpp ${CMAKE_CURRENT_LIST_DIR}/IconPreviewTest.cpp
    LIBS OstrelUI)
# The keyboard and the accessibility tree on the shared controls: Return, Enter and Space activate,
# the password field's accessible interface.
ostrel_add_test(NAME uiKeyboardAccessTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyboardAccessTest.cpp
    LIBS OstrelUI Qt6::Quick Qt6::Test)
# The spinner's cost: one frame rendered per step of its turn, none while hidden (the software renderer).
ostrel_add_test(NAME uiSpinnerRepaintTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpinnerRepaintTest.cpp
    LIBS OstrelUI OstrelUIplugin Qt6::Quick Qt6::Test)
# Names as words for a screen reader and the accessibility events that reach it; what is told as states
# change; the bridge's warnings folded.
ostrel_add_test(NAME uiSpokenNamesTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpokenNamesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SpokenStatesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BridgeWarningsTest.cpp
    LIBS OstrelUI Qt6::Quick)
