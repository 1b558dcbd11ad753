# A contour that does not close: the entity where it stops, and no design file written.
set(ARGS import-dxf yoke.dxf --out yoke.toml)
set(EXIT 1)
set(STDERR "^morvantm-cli: yoke.dxf: LINE 2C on layer IRON-yoke: the contour is open at \\(25, 12\\) \\(no other entity of layer IRON-yoke ends there\\)\n$")
