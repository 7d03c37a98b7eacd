# ostrel-gallery --out DIR [--only NAME] [--scheme light|dark] [--scale S]: renders every case of the
# shared controls and the screens to PNG files and an index.html that shows them side by side.
# Each area of controls adds its cases in a *Cases.cpp file of its own.
file(GLOB _ostrel_gallery_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
# Now Playing's cases play stand-in tracks on the tests' recording engine and fake stores.
ostrel_add_tool(NAME ostrel-gallery
    SOURCES ${_ostrel_gallery_sources} ${PROJECT_SOURCE_DIR}/tests/support/FakeAudioEngine.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelUI OstrelUIplugin OstrelScreens OstrelScreensplugin Qt6::Quick Qt6::Gui)
