#pragma once

namespace juce
{
    class Component;
    class String;
}

/** Told by the patch editor about its selection, its file, its unsaved state
    and a coming clean-up, in registration order. Message thread. */
class EditorListener
{
public:
    virtual ~EditorListener() = default;
    virtual void selectionChanged (juce::Component* selected) = 0;
    virtual void fileChanged (juce::String name) = 0;
    virtual void dirtyChanged (bool dirty) = 0;
    virtual void beforeCleanUp() {}
};
