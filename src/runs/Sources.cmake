target_sources(morvant_core PRIVATE
)
