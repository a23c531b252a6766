# The virtual screen of the end-to-end tests and of the test binaries that
# draw (sourced): ZQV_TEST_SCREEN, 1280x640 by default. A window is fitted
# to the screen's height, so on a lower screen the portrait table takes
# fewer pixels, and the processor's rasteriser time in proportion.
# tests/app/CMakeLists.txt gives the tests that read sizes, places and text
# at a size the full 1280x1024 screen, and the longest games a lower one.
test_screen="${ZQV_TEST_SCREEN:-1280x640x24}"
