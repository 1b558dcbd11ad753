target_sources(morvant_core PRIVATE
  runs/FieldLines.cpp
  runs/FieldMap.cpp
  runs/OutputFile.cpp
  runs/OutputFormat.cpp
  runs/PlotFromRun.cpp
)
