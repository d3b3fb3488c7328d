#pragma once

#include <cmath>
#include <vector>

/** Measures on rendered impulse responses, for the reverb tests. */
namespace wirebank::test
{
    /** The decay time from the Schroeder integral's slope between -5 and -25 dB. */
    inline double measuredRt60 (const std::vector<float>& response, double rate)
    {
        std::vector<double> energy (response.size());
        double sum = 0.0;
        for (size_t i = response.size(); i-- > 0;)
        {
            sum += (double) response[i] * response[i];
            energy[i] = sum;
        }
        const auto total = energy.empty() ? 0.0 : energy[0];
        const auto timeAt = [&] (double decibels)
        {
            const auto threshold = total * std::pow (10.0, decibels / 10.0);
            for (size_t i = 0; i < energy.size(); ++i)
                if (energy[i] <= threshold)
                    return (double) i / rate;
            return (double) energy.size() / rate;
        };
        return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
    }

    /** The index of the first sample above the threshold, or -1. */
    inline int firstSoundAt (const std::vector<float>& response, float threshold = 1.0e-6f)
    {
        for (size_t i = 0; i < response.size(); ++i)
            if (std::abs (response[i]) > threshold)
                return (int) i;
        return -1;
    }
}
