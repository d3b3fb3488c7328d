#include "ui/main/MainMenuIds.h"

namespace MainMenuIds
{
    bool isFixed (int id) noexcept
    {
        return id < 100 || id == undo || id == redo || (id >= managePlugins && id <= resetDockLayout)
            || id == exitApplication || id == runAllTests;
    }

    int IdRange::idFor (int index) const noexcept
    {
        // Walks the range once per call: menus hold hundreds of items at most,
        // and the walk keeps the rule in one place.
        int id = first;

        for (int taken = 0; id <= last; ++id)
        {
            if (isFixed (id))
                continue;

            if (taken == index)
                return id;

            ++taken;
        }

        int inRange = 0;

        for (int i = first; i <= last; ++i)
            if (! isFixed (i))
                ++inRange;

        return overflowFirst + (index - inRange);
    }
}
