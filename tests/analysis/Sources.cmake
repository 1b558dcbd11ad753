add_executable(analysis_tests
  analysis/FieldGridTest.cpp
  analysis/FluxLinesRunTest.cpp
  analysis/FluxLinesTest.cpp
)
target_link_libraries(analysis_tests PRIVATE morvant_analysis GTest::gtest_main)
gtest_discover_tests(analysis_tests DISCOVERY_MODE PRE_TEST)
