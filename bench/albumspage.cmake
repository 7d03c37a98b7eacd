# The Albums page of 20 000 albums: from the click on "Albums" in the sidebar to its first albums
# shown, on the real application against the fake Jellyfin (needs the end-to-end tests' services).
if(TARGET OstrelE2eSupport)
    ostrel_add_bench(NAME albumsPageBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlbumsPageBench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AppBenchSupport.cpp
        LIBS OstrelE2eSupport)
    add_dependencies(albumsPageBench ostrel)
    target_compile_definitions(albumsPageBench PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
endif()
