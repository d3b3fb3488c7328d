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
