#pragma once

#if defined (__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin (const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd (const char* file, int line);
#endif

/** While one lives, the thread sanitizer does not check the reads of the
    thread that made it: for reads that race on purpose, or that something the
    sanitizer cannot see puts in order. Each use says why. Outside
    thread-sanitizer builds it is empty and compiles to nothing. */
struct UncheckedReads
{
#if defined (__SANITIZE_THREAD__)
    UncheckedReads()  { AnnotateIgnoreReadsBegin (__FILE__, __LINE__); }
    ~UncheckedReads() { AnnotateIgnoreReadsEnd (__FILE__, __LINE__); }
#else
    UncheckedReads() = default;
#endif
    UncheckedReads (const UncheckedReads&) = delete;
    UncheckedReads& operator= (const UncheckedReads&) = delete;
};
