#include "infra/Cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

int AllowedCores()
{
#ifdef MORVANT_SANITIZED_BUILD
    // The sanitizers' allocator takes no lock across fork(): a mesher child forked while another
    // thread allocates may wait for ever on a lock it inherited held. By default one thread, so
    // that only the forking thread runs; an explicit thread count is still honoured.
    return 1;
#endif
    // A mask large enough for any machine: glibc's cpu_set_t holds 1024 cores, more need a
    // dynamic set.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= 65536; cpus *= 4) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read)
            return std::max(1, count);
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
