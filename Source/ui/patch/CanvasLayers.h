#pragma once

class Module;
class SelectionModel;

/** Switching the patch canvas between its editing layers and locking it.
    Layer 0 shows every child at its wiring position with cables; layer 1 the
    control modules at their control positions; layer 2 the other modules at
    their wiring positions; layer 3 nothing. Works on the children of the
    selection model's root. Message thread only. */
class CanvasLayers
{
public:
    static constexpr int numLayers = 4;

    /** Shows layer (clamped to 0...3): every child learns the layer, is moved
        to the position it has there and shown or hidden. */
    static void showLayer (SelectionModel& selection, int layer);

    /** Locks or unlocks module and every module below it. A null module does nothing. */
    static void setModuleLocked (Module* module, bool locked);

    /** Locks or unlocks the whole patch below root and empties the selection. */
    static void lock (Module* root, SelectionModel& selection, bool locked);

    /** True when cables are drawn on the layer. */
    static bool drawsCables (int layer) noexcept { return layer == 0; }
};
