# The library's models: the root with its counts and labels, search, the playlist lists, artists,
# albums and the compilation list, favourites, genres, genre and folder pages, and the artists browser,
# over a scripted server whose answers are held and released in any order and fake downloads.
ostrel_add_test(NAME screensLibraryModelsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SearchModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaylistListsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArtistsAndAlbumsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GenreFolderFavouritesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArtistsBrowserModelTest.cpp
    LIBS OstrelScreens)
