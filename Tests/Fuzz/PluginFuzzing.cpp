/*
 * Gives the fuzzers linked with it their one-time start-up hook.
 */
#include "PluginFuzzing.h"

extern "C" int LLVMFuzzerInitialize (int*, char***);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    PluginFuzzing::initialise();
    return 0;
}
