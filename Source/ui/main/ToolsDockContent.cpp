#include "ui/main/ToolsDockContent.h"

#include "project/Project.h"
#include "ui/widgets/MainTabbedComponent.h"

ToolsDockContent::ToolsDockContent (std::unique_ptr<MainTabbedComponent> tabsToShow)
    : tabs (std::move (tabsToShow))
{
    addAndMakeVisible (*tabs);
}

ToolsDockContent::~ToolsDockContent()
{
    // The project would otherwise delete the tab area a second time at shutdown.
    if (auto* project = Project::getInstance())
        if (project->toolsTabs == tabs.get())
            project->toolsTabs = nullptr;

    tabs = nullptr;
}

void ToolsDockContent::resized()
{
    tabs->setBounds (getLocalBounds());
}
