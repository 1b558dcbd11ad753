#pragma once
// A study's rows computed on a dask.distributed cluster: Debian's python3 runs a small client
// (in DaskRows.cpp) that sends the rows to the scheduler's workers, which compute them with the
// Python module, and hands each row's values back exactly (as hexadecimal floats).

#include "cli/StudyOptions.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Called in row order: the row's index, its values (NaN when refused) and the refusal's words.
using DaskRowDone = std::function<void(std::size_t row, const std::vector<double>& values, const std::string& error)>;

// Rows [begin, last) of `rows` (values of the parameters `names`) on the scheduler at `address`.
// False when `cancel` was set (the client is stopped); InputError when the client cannot run or
// ends before every row came back.
bool RunRowsOnDask(const std::string& address, const StudyInputs& in, const std::vector<std::string>& names,
                   const std::vector<std::vector<double>>& rows, std::size_t begin, std::size_t last,
                   const DaskRowDone& done, const std::atomic<bool>& cancel);
