#pragma once
// Gives memory the allocator holds free back to the system. A large render frees its parse
// tree piece by piece while its output grows in fresh pages; without this the process would
// keep both at their peak.
namespace scriptory {

void return_free_memory();

}  // namespace scriptory
