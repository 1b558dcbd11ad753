target_sources(morvant_core PRIVATE
  drawing/DisplayList.cpp
)
