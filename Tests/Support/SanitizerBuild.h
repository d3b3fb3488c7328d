#pragma once

#include <gtest/gtest.h>

/** A bundle built with a sanitizer can only be loaded by a program started
    with that sanitizer's runtime; outside programs (jalv) refuse it. Tests that
    hand a built bundle to such a program skip in sanitizer builds. */
#if WIREBANK_SANITIZED_BUILD
 #define WIREBANK_SKIP_IF_SANITIZED_BUNDLE() \
    GTEST_SKIP() << "a sanitizer build's bundle needs the sanitizer runtime loaded first, which an outside program does not do"
#else
 #define WIREBANK_SKIP_IF_SANITIZED_BUNDLE() do {} while (false)
#endif

namespace wirebank::test
{
    /** How many times longer a test's own time limits and settling pauses are
        in a sanitizer build. Instrumented code runs several times slower: there
        a limit is to catch a hang, not to time the code, which the normal build
        does. Read from the compiler's own macros so that support code compiled
        outside the test targets agrees; ctest's own limits grow by the same
        factor (wirebank_add_test). */
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    inline constexpr int timeScale = 4;
   #else
    inline constexpr int timeScale = 1;
   #endif
}
