# The hand-written model of a disc over a plate: its design, and a line for each block label.
set(INPUTS examples/disc-over-plate.fem)
set(ARGS import-fem disc-over-plate.fem --out disc.toml)
set(STDERR "^import-fem: boundary \"open\" \\(mixed\\): taken as open space\nimport-fem: block label 1 at \\(15, 20\\) \"Air\": air: left out\nimport-fem: block label 2 at \\(5, 3.5\\) \"NdFeB disc\": magnet, br = 1.2 T \\(mu0 mu_r H_c\\), its mu_r 1.05 taken as 1 \\(a rigid magnet\\)\nimport-fem: block label 3 at \\(15, -2.5\\) \"steel plate\": iron of its B-H curve \\(8 points\\)\nimport-fem: block label 3 at \\(15, -2.5\\) \"steel plate\": its conductivity left out \\(no current flows at 0 Hz\\)\nimport-fem: wrote disc.toml \\(2 parts\\)\n$")
