# Smoke test: ostrel-gallery writes every picture and its index page (offscreen, software renderer).
# Started early, as it is one of the longest.
add_test(NAME uiGallerySmoke COMMAND sh -c "rm -rf \"$1\" && \"$0\" --out \"$1\" && test -s \"$1/index.html\" && test -s \"$1/wash-palette-dark.png\""
    $<TARGET_FILE:ostrel-gallery> ${CMAKE_CURRENT_BINARY_DIR}/gallery)
set_tests_properties(uiGallerySmoke PROPERTIES LABELS ui TIMEOUT 600 COST 400
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
