#pragma once
// What typing a text into a table cell would do, when it is not simply fine.

#include <QString>

struct CellCheck {
    QString Reason;        // shown on the cell and in the status line
    bool Refused = false;  // true: the cell keeps its value (not a number); false: taken and marked
};
