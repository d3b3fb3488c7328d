#pragma once

/** Keeps the program's open files and sockets out of the processes it starts.

    JUCE opens files and pipes without close-on-exec, so every child started
    through fork and exec (file dialogs, encoders, helpers) would hold them
    open for as long as it runs: a dialog still open after the program ended
    keeps a listening port or an exclusive file. Once installed, every fork
    marks all descriptors above stderr close-on-exec in the new process before
    it runs anything; the parent's descriptors are untouched, and what a child
    is meant to get (its stdin, stdout and stderr) stays. Any thread. */
class ChildProcessDescriptors
{
public:
    /** Installs the fork handler; later calls do nothing. */
    static void keepOwnDescriptorsFromChildren();

    ChildProcessDescriptors() = delete;
};
