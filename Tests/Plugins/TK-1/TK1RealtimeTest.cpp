#include "Plugins/DrumSynthTesting/DrumSynthRealtime.h"
#include "TK1AudioProcessor.h"

// This program traps the audio thread's allocations and locks (AudioThreadTrap.h).
TEST (TK1Realtime, ProcessBlockNeitherAllocatesNorWaitsOnALock)
{
    expectProcessBlockNeitherAllocatesNorWaits<TK1AudioProcessor>();
}
