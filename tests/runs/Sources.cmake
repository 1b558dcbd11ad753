add_executable(runs_tests
  runs/FieldLinesTest.cpp
  runs/FieldMapTest.cpp
  runs/FluxLinesRunTest.cpp
  runs/MagnetDataTest.cpp
  runs/MagnetDocumentTest.cpp
  runs/OutputTest.cpp
  runs/ParallelInOrderTest.cpp
  runs/PlotFromRunTest.cpp
  runs/ThreadedRunTest.cpp
)
target_link_libraries(runs_tests PRIVATE morvant_runs GTest::gtest_main)
target_compile_definitions(runs_tests PRIVATE MORVANT_TEST_DATA="${MORVANT_TEST_DATA}"
                                             MORVANT_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(runs_tests DISCOVERY_MODE PRE_TEST)
