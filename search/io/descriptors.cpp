#include "descriptors.h"

#include <algorithm>

namespace {

// Left to the rest of the program (the window, the toolkit) while a search
// holds what it may.
constexpr int reservedDescriptors = 4;

} // namespace

int threadsForDescriptors(int threads, int perThread)
{
    const int usable = freeDescriptors() - reservedDescriptors;
    return std::clamp(usable / std::max(perThread, 1), 1, std::max(threads, 1));
}

int descriptorsPerThread(int threads)
{
    const int usable = freeDescriptors() - reservedDescriptors;
    return std::max(1, usable / std::max(threads, 1));
}
