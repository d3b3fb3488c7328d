#include "Plugins/DrumSynthTesting/DrumSynthRealtime.h"
#include "BX1AudioProcessor.h"

// This program traps the audio thread's allocations and locks (AudioThreadTrap.h).
TEST (BX1Realtime, ProcessBlockNeitherAllocatesNorWaitsOnALock)
{
    expectProcessBlockNeitherAllocatesNorWaits<BX1AudioProcessor>();
}
