# The Albums page of 20 000 albums: from the click on "Albums" in the sidebar to its first albums
# shown, on the real application against the fake Jellyfin.
ostrel_add_app_bench(NAME albumsPageBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlbumsPageBench.cpp)
