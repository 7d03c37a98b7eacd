# The library page parts: their layout rules, the size on disk of a page's tracks, the track menu's
# actions and the add-to-playlist sheet's model, over a scripted server and fake downloads.
ostrel_add_test(NAME screensPartsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryPartsTest.cpp LIBS OstrelScreens)
