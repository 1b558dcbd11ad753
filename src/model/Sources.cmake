target_sources(morvant_core PRIVATE
  model/CoilSolver.cpp
  model/ExactSolver.cpp
  model/FieldAtPoint.cpp
  model/MagnetData.cpp
  model/RunState.cpp
  model/TokenReader.cpp
)
