#pragma once

#include "app/docking/DockTypes.h"

#include <functional>
#include <memory>

namespace docking
{

class DockManager;

/** One dockable panel: an id unique among the manager's panels, the title
    its tab shows and the content it owns and fills. Message thread only. */
class DockablePanel : public juce::Component
{
public:
    DockablePanel (const juce::String& id, const juce::String& title, std::unique_ptr<juce::Component> content, DockManager* manager);
    ~DockablePanel() override;

    /** Run by the manager's closePanel before the panel goes; owners that
        keep a pointer to the panel or its content clear it here. */
    std::function<void()> onClose;

    const juce::String& getId() const noexcept { return id; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::Component* getContent() const noexcept { return content.get(); }
    DockManager* getManager() const noexcept { return manager; }

    bool isClosable() const noexcept { return closable; }
    /** A change refreshes the tabs of the tab node that shows the panel. */
    void setClosable (bool shouldBeClosable);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const DockTheme& theme() const;

    juce::String id, title;
    std::unique_ptr<juce::Component> content;
    DockManager* manager;
    bool closable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockablePanel)
};

} // namespace docking
