#include "Support/HeapCallCounter.h"

#include <cerrno>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define WIREBANK_COUNTS_HEAP_CALLS 0
#else
 #define WIREBANK_COUNTS_HEAP_CALLS 1
#endif

namespace
{
    // Plain values only: reading them allocates nothing, even on a fresh thread.
    thread_local bool counting = false;
    thread_local std::size_t heapCalls = 0;
}

#if WIREBANK_COUNTS_HEAP_CALLS
// glibc's own entry points, which its malloc and friends are aliases of: the
// definitions below take the place of the library's for every module of the
// process (the executable's symbols come first), and forward to these.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    static void noteHeapCall() noexcept
    {
        if (counting)
            ++heapCalls;
    }

    void* malloc (std::size_t size)
    {
        noteHeapCall();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteHeapCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size)
    {
        noteHeapCall();
        return __libc_realloc (memory, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteHeapCall();
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* memory = __libc_memalign (alignment, size);
        if (memory == nullptr)
            return ENOMEM;
        *result = memory;
        return 0;
    }
}
#endif

namespace HeapCallCounter
{
    bool isAvailable() noexcept { return WIREBANK_COUNTS_HEAP_CALLS != 0; }

    Scope::Scope() noexcept : start (heapCalls), wasCounting (counting) { counting = true; }
    Scope::~Scope() { counting = wasCounting; }
    std::size_t Scope::count() const noexcept { return heapCalls - start; }
}
