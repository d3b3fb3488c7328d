#pragma once

#include "modules/sound/SoundPins.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

/** The topology-preserving-transform state-variable filter that both state-variable
    modules run: one trapezoidal update gives low-pass, band-pass and high-pass.
    Plain values, double precision; one owner on the audio thread. */
namespace SVFilterCore
{
    struct Coefficients
    {
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    };

    struct State
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    struct Outputs
    {
        double lp, bp, hp;
    };

    /** The cutoff bounded to 20 Hz ... just below half the rate. */
    inline double boundCutoff (double cutoff, double rate) noexcept
    {
        return std::min (std::max (cutoff, 20.0), rate / 2.0 - 1.0);
    }

    /** Damping 1 / Q, with Q no smaller than 0.05. */
    inline double dampingFor (double q) noexcept
    {
        return 1.0 / std::max (q, 0.05);
    }

    inline Coefficients design (double cutoff, double rate, double k) noexcept
    {
        const double g = std::tan (juce::MathConstants<double>::pi * boundCutoff (cutoff, rate) / rate);
        Coefficients c;
        c.a1 = 1.0 / (1.0 + g * (g + k));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        return c;
    }

    inline Outputs tick (double x, const Coefficients& c, double k, State& s) noexcept
    {
        const double d = x - s.ic2;
        const double bp = c.a1 * s.ic1 + c.a2 * d;
        const double lp = s.ic2 + c.a2 * s.ic1 + c.a3 * d;
        s.ic1 = 2.0 * bp - s.ic1;
        s.ic2 = 2.0 * lp - s.ic2;
        return { lp, bp, x - k * bp - lp };
    }

    /** Takes a value read from a pin into stored when it moved by more than threshold. */
    inline bool take (float incoming, float& stored, float threshold) noexcept
    {
        if (! (std::abs (incoming - stored) > threshold))
            return false;

        stored = incoming;
        return true;
    }

    /** The last values taken from the F, Q and Mod pins. */
    struct Parameters
    {
        float cutoff = 1000.0f, resonance = 1.0f, modulation = 1.0f;

        /** Reads the three pins (each only with exactly one cable); true when any
            moved beyond its threshold, which calls for new coefficients. */
        bool read (const Pin* f, const Pin* q, const Pin* mod) noexcept
        {
            float incoming = 0.0f;
            bool changed = false;

            if (SoundPins::readValue (f, incoming))
                changed |= take (incoming, cutoff, 0.001f);
            if (SoundPins::readValue (q, incoming))
                changed |= take (incoming, resonance, 0.0001f);
            if (SoundPins::readValue (mod, incoming))
                changed |= take (incoming, modulation, 0.0001f);

            return changed;
        }
    };
}
