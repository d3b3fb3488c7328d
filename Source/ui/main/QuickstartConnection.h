#pragma once

class MainComponent;
class QuickstartComponent;

/** Binds the quick-start screen's buttons and completion tests to the main
    window: audio settings, plug-in scan, an instrument track, opening a
    project (the chooser or a recent file). The bindings hold the main
    window weakly. Message thread. */
void connectQuickstart (QuickstartComponent& screen, MainComponent& main);
