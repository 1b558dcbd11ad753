add_executable(runs_tests
  runs/FieldLinesTest.cpp
  runs/FieldMapTest.cpp
  runs/OutputTest.cpp
  runs/ParallelInOrderTest.cpp
  runs/PlotFromRunTest.cpp
  runs/ThreadedRunTest.cpp
)
target_link_libraries(runs_tests PRIVATE morvant_runs GTest::gtest_main)
gtest_discover_tests(runs_tests DISCOVERY_MODE PRE_TEST)
