/*
 * Formats the field-line file's records as text, appending to the caller's string without clearing
 * what it already holds.
 */
#include "runs/FieldLineFile.h"

#include "infra/OutputFormat.h"

void AppendPointRecord(std::string& out, double r, double z)
{
    AppendNumber(out, r, 10, false);
    AppendNumber(out, z, 10, true);
    out += '\n';
}

void AppendNextRecord(std::string& out, bool firstRecordOfFile)
{
    AppendField(out, "next", firstRecordOfFile ? 5 : 0, false);
    out += '\n';
}
