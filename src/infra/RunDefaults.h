#pragma once
// The defaults the pages show and the command line assumes: one set for both front ends.

inline constexpr const char* kDefaultMagFile = "MagData1.txt";
inline constexpr const char* kDefaultBrFile = "Br.txt";
inline constexpr const char* kDefaultBzFile = "Bz.txt";
inline constexpr const char* kDefaultBvectFile = "Bvect.txt";
inline constexpr const char* kDefaultBLinesFile = "BLines.txt";
inline constexpr double kDefaultZr1 = 0, kDefaultZr2 = 30, kDefaultRr1 = 0, kDefaultRr2 = 30;
inline constexpr int kDefaultN_Zr = 12, kDefaultN_Rr = 30;
inline constexpr int kDefaultNLines = 8;
inline constexpr int kDefaultPlotComponent = 0;  // Br
inline constexpr double kDefaultPlotScale = 1;
