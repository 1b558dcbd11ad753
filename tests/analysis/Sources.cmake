add_executable(analysis_tests
  analysis/AxialForceTest.cpp
  analysis/CoilInductanceTest.cpp
  analysis/DemagnetisationTest.cpp
  analysis/EdgeCircleTest.cpp
  analysis/IrreversibleLossTest.cpp
  analysis/IronForceTest.cpp
  analysis/PartForceTest.cpp
  analysis/PartForceCurveTest.cpp
  analysis/FieldAlongLineTest.cpp
  analysis/FieldIntegralsTest.cpp
  analysis/FieldGridTest.cpp
  analysis/MapQuantitiesTest.cpp
  analysis/FluxLinesTest.cpp
  analysis/QuadratureTest.cpp
  analysis/ShapedMagnetForceTest.cpp
  analysis/SphereForceTest.cpp
)
target_link_libraries(analysis_tests PRIVATE morvant_analysis GTest::gtest_main)
target_compile_definitions(analysis_tests PRIVATE MORVANT_TEST_DATA="${MORVANT_TEST_DATA}"
                                                  MORVANT_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
# Under the sanitizers a mesher's child forked while other threads allocate can find the
# sanitizer's allocator locked for good: the curves on several threads are left to the normal build.
if(MORVANT_SANITIZE)
  target_compile_definitions(analysis_tests PRIVATE MORVANT_SANITIZED_BUILD)
endif()
gtest_discover_tests(analysis_tests DISCOVERY_MODE PRE_TEST)
