#pragma once
// The cores this process may run on: those of its CPU affinity (taskset, a container's or a
// batch system's cpuset), not every core of the machine, so that a run on two allowed cores of a
// large machine starts two threads, not one per core it cannot use.

// At least 1; the machine's count when the affinity cannot be read.
int AllowedCores();
