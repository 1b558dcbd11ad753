add_executable(drawing_tests
  drawing/MagnetPreviewTest.cpp
  drawing/PlotPicturesTest.cpp
)
target_link_libraries(drawing_tests PRIVATE morvant_drawing GTest::gtest_main)
gtest_discover_tests(drawing_tests DISCOVERY_MODE PRE_TEST)
