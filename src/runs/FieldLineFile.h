#pragma once
// The records of the field-line file: for each line one record per point, r and z as %.5g in
// fields of 10 characters, then a "next" record. Traced and equal-flux lines write the same file.

#include <string>

void AppendPointRecord(std::string& out, double r, double z);
// Only the very first record of a file is padded to five characters (" next").
void AppendNextRecord(std::string& out, bool firstRecordOfFile);
