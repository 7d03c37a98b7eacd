# Library rules over whole lists: artist album blocks, genre classification, album jump-bar anchors.
ostrel_add_bench(NAME coreRulesBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreRulesBench.cpp LIBS OstrelCore)
