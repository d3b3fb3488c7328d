#include "Plugins/DrumSynthTesting/DrumSynthRealtime.h"
#include "ZR1AudioProcessor.h"

// This program traps the audio thread's allocations and locks (AudioThreadTrap.h).
TEST (ZR1Realtime, ProcessBlockNeitherAllocatesNorWaitsOnALock)
{
    expectProcessBlockNeitherAllocatesNorWaits<ZR1AudioProcessor>();
}
