target_sources(morvant_core PRIVATE
  drawing/DisplayList.cpp
  drawing/PlotPictures.cpp
)
