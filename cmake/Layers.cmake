# One library per source folder, each seeing only its own headers and those of the libraries it
# links. A folder's headers are reached through a folder of their own in the build tree
# (layers/<name>/<name> -> src/<name>; a nested folder such as model/exact the same way), so "runs/FieldMap.h" is found only by code that links
# morvant_runs: an include that runs against the layers fails to build.
function(morvant_layer target folder)
  set(stage ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${stage}/${folder})
    get_filename_component(parent ${stage}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${stage}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${stage})
endfunction()
