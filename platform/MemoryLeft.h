// How much memory the process may still take, for the checks made before a large piece of work starts.
#pragma once

namespace platform {

// Bytes: the least of what the system has available and what is left of the process's address-space limit;
// negative when neither can be told.
double memory_left();

} // namespace platform
