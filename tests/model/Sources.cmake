add_executable(model_tests
  model/CoilFluxTest.cpp
  model/CoilSolverTest.cpp
  model/CoilWindingTest.cpp
  model/DesignCommentsTest.cpp
  model/DesignFileTest.cpp
  model/ExactAccuracyTest.cpp
  model/ExactSolverTest.cpp
  model/FastFieldTest.cpp
  model/IronPartReaderTest.cpp
  model/IronTest.cpp
  model/IronInterfaceTest.cpp
  model/IronMeshTest.cpp
  model/MagnetChecksTest.cpp
  model/OutlineChecksTest.cpp
  model/MaterialsTest.cpp
  model/NearAxisTest.cpp
  model/RecoilTest.cpp
  model/SphereSourceTest.cpp
  model/MagnetShapeTest.cpp
  model/UnitsTest.cpp
)
# RecoilTest assembles the iron's steps directly (IronSteps.h holds Eigen's types).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(model_tests PRIVATE morvant_model Eigen3::Eigen GTest::gtest_main)
target_compile_definitions(model_tests PRIVATE MORVANT_TEST_DATA="${MORVANT_TEST_DATA}"
                                              MORVANT_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(model_tests DISCOVERY_MODE PRE_TEST)
target_sources(model_tests PRIVATE model/PartSourcesTest.cpp model/SourcesAccuracyTest.cpp)

# The iron solve's convergence table against the mirror image (README, "Soft iron"); the test
# runs its two coarsest levels.
add_executable(iron-convergence model/IronConvergence.cpp)
target_link_libraries(iron-convergence PRIVATE morvant_model)
target_compile_definitions(iron-convergence PRIVATE MORVANT_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
add_test(NAME iron.convergence COMMAND iron-convergence --levels 2 --check)
