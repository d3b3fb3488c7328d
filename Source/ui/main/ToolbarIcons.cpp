/*
 * Draws the toolbar pictures in white onto transparent images. getIcon and getPadlock each create
 * a cleared image, set the colour and draw; for icons, drawIcon picks the shape by item id and
 * relies on the colour its caller has set. No scaling is applied, so one grid unit is one pixel,
 * and a larger image size alone would leave the shapes small in the top left corner. Nothing is
 * cached: each call draws a new image.
 */
#include "ui/main/ToolbarIcons.h"

namespace
{
    using juce::Path;

    // Returns the path by value, so that a case can fill a triangle in a single expression or, as
    // undo and redo do, transform it first.
    Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        Path p;
        p.addTriangle (x1, y1, x2, y2, x3, y3);
        return p;
    }

    /** The shapes on a 16-unit grid; strokes are drawn 1.5 units wide. */
    void drawIcon (juce::Graphics& g, int itemId)
    {
        const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        switch (itemId)
        {
            case 1: // new: a page with a folded corner
            {
                Path p;
                p.startNewSubPath (3.5f, 1.5f); p.lineTo (9.5f, 1.5f); p.lineTo (12.5f, 4.5f);
                p.lineTo (12.5f, 14.5f); p.lineTo (3.5f, 14.5f); p.closeSubPath();
                // The outline cuts the corner diagonally from (9.5, 1.5) to (12.5, 4.5); this
                // second, open sub-path adds the two inner edges that turn the cut into a fold.
                p.startNewSubPath (9.5f, 1.5f); p.lineTo (9.5f, 4.5f); p.lineTo (12.5f, 4.5f);
                g.strokePath (p, stroke);
                break;
            }
            case 2: // open: a folder
            {
                Path p;
                p.startNewSubPath (1.5f, 3.5f); p.lineTo (6.0f, 3.5f); p.lineTo (7.5f, 5.0f);
                p.lineTo (14.5f, 5.0f); p.lineTo (14.5f, 13.5f); p.lineTo (1.5f, 13.5f); p.closeSubPath();
                g.strokePath (p, stroke);
                break;
            }
            case 3: // save: a disk
            {
                g.drawRoundedRectangle (2.0f, 2.0f, 12.0f, 12.0f, 1.5f, 1.5f);
                g.fillRect (5.0f, 2.0f, 6.0f, 4.0f);
                g.fillRect (5.0f, 9.0f, 6.0f, 4.0f);
                break;
            }
            case 4: // delete: a cross
            {
                Path p;
                p.startNewSubPath (3.5f, 3.5f); p.lineTo (12.5f, 12.5f);
                p.startNewSubPath (12.5f, 3.5f); p.lineTo (3.5f, 12.5f);
                g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                break;
            }
            case 5: // settings: a gear with a hole
            {
                Path gear;
                // Each pass adds a tooth above the origin and then turns the whole path by 45
                // degrees, so earlier teeth move on and make room at the top. After eight passes
                // the first tooth has made a full turn and the teeth are evenly spaced. The gear
                // has to stay centred on the origin until then, because the rotation turns about
                // that point.
                for (int tooth = 0; tooth < 8; ++tooth)
                {
                    gear.addRectangle (-1.2f, -7.5f, 2.4f, 3.5f);
                    gear.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi / 8.0f));
                }

                // The disc has a radius of 5 and the teeth reach inwards to 4, so they overlap and
                // leave no gap. Only now is the finished gear moved to the middle of the image.
                gear.addEllipse (-5.0f, -5.0f, 10.0f, 10.0f);
                gear.applyTransform (juce::AffineTransform::translation (8.0f, 8.0f));
                g.fillPath (gear);

                Path hole;
                hole.addEllipse (5.5f, 5.5f, 5.0f, 5.0f);
                g.saveState();
                // Painting with a transparent colour would normally blend and change nothing. The
                // fill therefore goes to the low-level context with its replace flag set, which
                // overwrites the gear's pixels, and the clip limits that to the round hole.
                // Restoring the state brings back the full clip and the caller's colour.
                g.reduceClipRegion (hole);
                g.setColour (juce::Colours::transparentBlack);
                g.getInternalContext().fillRect ({ 0, 0, 16, 16 }, true);
                g.restoreState();
                break;
            }
            case 6: // undo: a hooked arrow to the left
            case 7: // redo: the same, mirrored
            {
                Path p;
                p.startNewSubPath (4.0f, 6.0f);
                p.lineTo (10.0f, 6.0f);
                // The control points lie at x 14.5, but the curve itself only reaches 10 + 0.75 *
                // 4.5 = 13.375.
                p.cubicTo (14.5f, 6.0f, 14.5f, 13.0f, 10.0f, 13.0f);
                p.lineTo (6.0f, 13.0f);
                Path head = triangle (1.5f, 6.0f, 5.5f, 2.5f, 5.5f, 9.5f);

                if (itemId == 7)
                {
                    // Maps x to 16 - x, so the arrow's tip moves from 1.5 to 14.5. Line and head
                    // need the same transform to stay joined.
                    const auto mirror = juce::AffineTransform::scale (-1.0f, 1.0f).translated (16.0f, 0.0f);
                    p.applyTransform (mirror);
                    head.applyTransform (mirror);
                }

                g.strokePath (p, stroke);
                g.fillPath (head);
                break;
            }
            case 9: // sound sources: a saw wave
            {
                Path p;
                p.startNewSubPath (1.0f, 12.0f); p.lineTo (5.5f, 4.0f); p.lineTo (5.5f, 12.0f);
                p.lineTo (10.5f, 4.0f); p.lineTo (10.5f, 12.0f); p.lineTo (15.0f, 4.0f);
                g.strokePath (p, stroke);
                break;
            }
            case 10: // modules: a box with two pins
            {
                g.drawRoundedRectangle (4.0f, 3.0f, 8.0f, 10.0f, 1.5f, 1.5f);
                // The pins span x 1 to 4 and 12 to 15, and so touch the box's sides at 4 and 12.
                g.fillRect (1.0f, 7.0f, 3.0f, 2.0f);
                g.fillRect (12.0f, 7.0f, 3.0f, 2.0f);
                break;
            }
            case 11: g.fillPath (triangle (4.0f, 2.5f, 13.5f, 8.0f, 4.0f, 13.5f)); break;          // play
            case 12: g.fillRect (3.5f, 3.5f, 9.0f, 9.0f); break;                                     // stop
            case 13: g.fillRect (3.5f, 3.0f, 3.0f, 10.0f); g.fillRect (9.5f, 3.0f, 3.0f, 10.0f); break; // pause
            case 14: g.fillEllipse (3.0f, 3.0f, 10.0f, 10.0f); break;                                // record
            case 15: // fast back: bar and two triangles
                g.fillRect (1.5f, 3.0f, 2.0f, 10.0f);
                // The parts meet without gaps: this tip touches the bar at 3.5, and the next tip
                // touches this triangle's base at 9. Fast forward uses the same numbers mirrored
                // about x 8.
                g.fillPath (triangle (9.0f, 3.0f, 3.5f, 8.0f, 9.0f, 13.0f));
                g.fillPath (triangle (14.5f, 3.0f, 9.0f, 8.0f, 14.5f, 13.0f));
                break;
            case 16: g.fillPath (triangle (12.0f, 3.0f, 4.0f, 8.0f, 12.0f, 13.0f)); break;          // back
            case 17: g.fillPath (triangle (4.0f, 3.0f, 12.0f, 8.0f, 4.0f, 13.0f)); break;           // forward
            case 18: // fast forward
                g.fillPath (triangle (1.5f, 3.0f, 7.0f, 8.0f, 1.5f, 13.0f));
                g.fillPath (triangle (7.0f, 3.0f, 12.5f, 8.0f, 7.0f, 13.0f));
                g.fillRect (12.5f, 3.0f, 2.0f, 10.0f);
                break;
            default:
                break;
        }
    }
}

juce::Image ToolbarIcons::getIcon (int itemId)
{
    // The last argument clears the image; the shapes cover only part of it, and the rest must be
    // transparent.
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    drawIcon (g, itemId);
    return image;
}

juce::Image ToolbarIcons::getPadlock (bool closed)
{
    juce::Image image (juce::Image::ARGB, padlockSize, padlockSize, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);

    // The shackle: closed it enters the body on both sides, open it is lifted
    // on the right.
    juce::Path shackle;
    shackle.startNewSubPath (7.0f, 11.0f);
    shackle.lineTo (7.0f, 7.5f);
    // Both control points are at y 2, which puts the top of the arch at 7.5 - 0.75 * 5.5 = 3.375.
    shackle.cubicTo (7.0f, 2.0f, 17.0f, 2.0f, 17.0f, 7.5f);
    shackle.lineTo (17.0f, closed ? 11.0f : 8.5f);

    if (! closed)
        shackle.applyTransform (juce::AffineTransform::translation (0.0f, -2.5f));

    g.strokePath (shackle, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The body's top edge at y 11 is where the legs of the closed shackle end, so their rounded
    // caps merge into it.
    g.fillRoundedRectangle (4.5f, 11.0f, 15.0f, 11.0f, 2.0f);
    return image;
}
