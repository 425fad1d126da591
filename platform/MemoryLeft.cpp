// Memory left, from /proc and the process's limits.
#include "platform/MemoryLeft.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

// Returns bytes the process may still use: MemAvailable, capped by the address-space limit less
// VmSize when that limit is finite; -1 when neither is known.
double memory_left()
{
    double left = -1;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            left = kib * 1024;
            break;
        }
    }
    rlimit lim {};
    if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        std::ifstream status("/proc/self/status");
        std::string line;
        double vm = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                vm = std::atof(line.c_str() + 7) * 1024;
        const double as_left = double(lim.rlim_cur) - vm;
        // A negative left means meminfo gave nothing, so the address-space room stands alone.
        left = left < 0 ? as_left : std::min(left, as_left);
    }
    return left;
}

} // namespace platform
