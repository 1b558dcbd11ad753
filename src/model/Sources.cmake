target_sources(morvant_core PRIVATE
  model/CoilSolver.cpp
  model/ExactSolver.cpp
  model/FastField.cpp
  model/FastKernelSse2.cpp
  model/FastKernelAvx2.cpp
  model/FastKernelAvx512.cpp
  model/FieldAtPoint.cpp
  model/FieldEvaluator.cpp
  model/MagnetData.cpp
  model/RunState.cpp
  model/TokenReader.cpp
)
# The loop kernel is built once per instruction set; FastField runs the wider builds only on a
# processor that has them. No build of it may fuse a multiply and an add: every lane must round
# as the plain solver does.
set_source_files_properties(model/FastKernelSse2.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
set_source_files_properties(model/FastKernelAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
set_source_files_properties(model/FastKernelAvx512.cpp PROPERTIES COMPILE_OPTIONS "-mavx512f;-ffp-contract=off")
set_source_files_properties(model/FastField.cpp model/CoilSolver.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
