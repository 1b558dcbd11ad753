# The material library as CSV.
set(ARGS materials)
