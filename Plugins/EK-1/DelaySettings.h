#pragma once

/** One block's worth of EK-1's parameter values, in their own units, as the
    processor reads them from the parameter tree. */
struct DelaySettings
{
    float inGainDb = 0.0f;
    float outGainDb = 0.0f;
    float timeLMs = 350.0f;
    float timeRMs = 525.0f;
    bool linkTimes = false;
    bool sync = false;
    int divisionL = 6;
    int divisionR = 6;
    double bpm = 120.0;   ///< the host's last known tempo
    float feedback = 0.4f;
    float crossfeed = 0.0f;
    float highCutHz = 10000.0f;
    float lowCutHz = 80.0f;
    float modRateHz = 0.3f;
    float modDepth = 0.1f;
    float drive = 0.1f;
    float width = 1.0f;
    float ducking = 0.0f;
    float mix = 0.35f;
};
