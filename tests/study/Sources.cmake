add_executable(study_tests study/StudyTest.cpp study/StudyForceCurrentTest.cpp)
target_link_libraries(study_tests PRIVATE morvant_study GTest::gtest_main)
gtest_discover_tests(study_tests DISCOVERY_MODE PRE_TEST)
