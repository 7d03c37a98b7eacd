# ostrel-gallery --out DIR [--only NAME] [--scheme light|dark] [--scale S]: renders every case of the
# shared controls to PNG files and an index.html that shows them side by side.
ostrel_add_tool(NAME ostrel-gallery
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/main.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/GalleryCases.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gallery/GalleryCases.h ${CMAKE_CURRENT_LIST_DIR}/gallery/GalleryArtworkLoader.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gallery/GalleryArtworkLoader.h
    LIBS OstrelUI OstrelUIplugin Qt6::Quick Qt6::Gui)
