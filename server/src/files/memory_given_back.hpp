// A file job frees tens of megabytes at its end (the shared texts of a workbook, the rows of an
// import); glibc keeps much of that in its arenas, one per thread, so a server that has read a
// few large files would go on holding the memory of all of them. Declared first in a job, this
// hands the free pages back to the system when the job ends.
#pragma once

#include <malloc.h>

namespace objv::server {

class MemoryGivenBack {
public:
    MemoryGivenBack() = default;
    ~MemoryGivenBack() { malloc_trim(0); }
    MemoryGivenBack(const MemoryGivenBack&) = delete;
    MemoryGivenBack& operator=(const MemoryGivenBack&) = delete;
};

} // namespace objv::server
