# A design file with an error: its place and key, and nothing computed.
set(ARGS line --mag Bad.toml --from 0,0 --to 0,1 --out line.csv)
set(EXIT 1)
set(STDERR "^morvantm-cli: Bad.toml:4: z: the bottom 5 is above the top -5\n$")
