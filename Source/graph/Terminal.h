#pragma once

#include <atomic>

/** The data type and direction vocabulary shared by pins and by the terminal
    modules that stand for a sub-patch's ports. Holds the type; the direction
    is a field of each implementer. Used on the message and audio threads. */
class Terminal
{
public:
    /** What travels on a pin. The numbers are stored in patch files; 3 is never
        created but may come from a file and is then treated as a plain value-like pin. */
    enum TType
    {
        AUDIO = 0,
        EVENT = 1,
        VALUE = 2,
        VECTOR = 4,
        GEOMETRY = 5
    };

    enum TDirection
    {
        IN = 0,
        OUT = 1
    };

    virtual ~Terminal() = default;

    virtual TType getType() const { return type.load (std::memory_order_relaxed); }
    virtual void setType (TType newType) { type.store (newType, std::memory_order_relaxed); }

    // Changed on the message thread, read by the audio thread.
    std::atomic<TType> type { VALUE };
};
