/*
 * Performs and reverts a region split by moving ownership between the track and three owning
 * pointers. Before perform the two parts are held here and the source is on the track; afterwards
 * it is the reverse, and undo needs exactly that state. The component pointers turn null when a
 * region is deleted, which the checks at the top of both methods rely on before anything is
 * changed.
 */
#include "project/SplitRegionAction.h"

#include "project/MultiComponentDragger.h"
#include "project/Track.h"

namespace
{
bool isOn (Track& track, const Region* region)
{
    for (const auto& r : track.getRegions())
        if (r.get() == region)
            return true;

    return false;
}
} // namespace

SplitRegionAction::SplitRegionAction (Track* owner, Region* sourceRegion, std::unique_ptr<Region> leftPart,
                                      std::unique_ptr<Region> rightPart)
    : track (owner), source (sourceRegion), left (leftPart.get()), right (rightPart.get()),
      leftOff (std::move (leftPart)), rightOff (std::move (rightPart))
{
}

SplitRegionAction::~SplitRegionAction() = default;

bool SplitRegionAction::perform()
{
    auto* t = track.getComponent();

    if (t == nullptr || leftOff == nullptr || rightOff == nullptr || source == nullptr || ! isOn (*t, source))
        return false;

    auto* sourceRegion = source.getComponent();
    // Detaching hands the region over without deleting it, so it must be stored in sourceOff
    // straight away.
    t->detachRegion (sourceRegion);
    sourceOff.reset (sourceRegion);
    t->attachRegion (leftOff.release());
    t->attachRegion (rightOff.release());
    selectOnly (left, right);
    t->repaint();
    return true;
}

bool SplitRegionAction::undo()
{
    auto* t = track.getComponent();

    if (t == nullptr || sourceOff == nullptr || left == nullptr || right == nullptr
        || ! isOn (*t, left) || ! isOn (*t, right))
        return false;

    auto* l = left.getComponent();
    auto* r = right.getComponent();
    t->detachRegion (l);
    leftOff.reset (l);
    t->detachRegion (r);
    rightOff.reset (r);
    t->attachRegion (sourceOff.release());
    selectOnly (source, nullptr);
    t->repaint();
    return true;
}

void SplitRegionAction::selectOnly (Region* first, Region* second)
{
    auto* t = track.getComponent();

    // Clears every region first, in the region and in the dragger, so an earlier selection does
    // not survive the swap.
    for (const auto& region : t->getRegions())
    {
        region->selected = false;

        if (t->dragger != nullptr)
            t->dragger->setSelected (region.get(), false);

        region->repaint();
    }

    if (t->dragger != nullptr)
        for (auto* region : { first, second })
            if (region != nullptr)
                t->dragger->setSelected (region, true);
}
