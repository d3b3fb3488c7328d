/*
 * Checks the lane and model rules that callers lean on: point order, values between points, stable
 * lane ids and an unchanged round trip through a ValueTree. Each block builds its own lanes and
 * models, so no state passes from one to the next. The round trips stay in memory, from
 * toValueTree straight into fromValueTree, without a file or text in between. A failed expectation
 * is recorded and the test carries on, which is why pointers and sizes are tested again before
 * they are used.
 */
#include "project/AutomationModel.h"

#include <juce_core/juce_core.h>

#include <map>

namespace wirebank::automation
{

/** Self-test of the automation model, run with the other unit tests when the
    program is started with "runTests". */
class AutomationModelTests : public juce::UnitTest
{
public:
    AutomationModelTests() : juce::UnitTest ("automation/Model", {}) {}

    void runTest() override
    {
        beginTest ("Lane: add point and read interpolated value");
        {
            Lane lane ("gain");
            lane.addPoint ({ 0, 0.0f, Point::linear });
            lane.addPoint ({ 1000, 1.0f, Point::linear });
            expectWithinAbsoluteError (lane.valueAt (0, 0.0f), 0.0f, 1.0e-6f);
            // Halfway between the points: 500 / 1000 gives a fraction of 0.5, and so a value of
            // 0.5.
            expectWithinAbsoluteError (lane.valueAt (500, 0.0f), 0.5f, 1.0e-6f);
            expectWithinAbsoluteError (lane.valueAt (1000, 0.0f), 1.0f, 1.0e-6f);
            expectWithinAbsoluteError (lane.valueAt (-1, 0.0f), 0.0f, 1.0e-6f);
            // Past the last point its value holds; continuing the slope would give 5.0.
            expectWithinAbsoluteError (lane.valueAt (5000, 0.0f), 1.0f, 1.0e-6f);
        }

        beginTest ("Model: findOrCreate is idempotent");
        {
            Model model;
            auto* first = model.findOrCreate ("cutoff");
            // Copied before the second call, so the later check would notice if that call changed
            // the id of the existing lane in place.
            const auto firstId = first->id;
            auto* second = model.findOrCreate ("cutoff");
            expect (second->id == first->id, "second findOrCreate must reuse existing lane");
            expect (first->id == firstId, "id must be preserved");
            expectEquals ((int) model.lanes.size(), 1);
        }

        beginTest (juce::String (juce::CharPointer_UTF8 ("Model: 50 lanes, remove one \xe2\x80\x94 others keep their ids")));
        {
            Model model;
            // Keeps each id by its index, apart from the model, so the ids can be compared after
            // the removal.
            std::map<int, juce::Uuid> ids;

            for (int i = 0; i < 50; ++i)
                ids[i] = model.findOrCreate ("p_" + juce::String (i))->id;

            const auto before = model.lanes.size();
            model.removeLane (ids[20]);
            expect (model.lanes.size() != before);
            expectEquals ((int) model.lanes.size(), 49);

            for (int i = 0; i < 50; ++i)
            {
                if (i == 20)
                    continue;

                // Looked up afresh by name after the erase, which shows that the removal took out
                // the right lane and left the other 49 findable.
                auto* lane = model.find ("p_" + juce::String (i));
                expect (lane != nullptr, "lane " + juce::String (i) + " missing");

                if (lane != nullptr)
                    expect (lane->id == ids[i], "id of lane " + juce::String (i) + " changed");
            }
        }

        beginTest ("Lane: insert in different orders, sequence stays sorted");
        {
            Lane lane ("x");
            // The order covers each kind of insertion: into an empty lane, at the front, at the
            // end and in the middle. The times go from 500 to 0, 500, then 0, 500, 1000, and
            // finally 0, 250, 500, 1000.
            lane.addPoint ({ 500, 0.5f });
            lane.addPoint ({ 0, 0.0f });
            lane.addPoint ({ 1000, 1.0f });
            lane.addPoint ({ 250, 0.25f });
            expectEquals ((int) lane.points.size(), 4);

            // Written as i + 1 < size because size() - 1 would wrap round for an empty vector. The
            // strict comparison also rules out duplicate times.
            for (size_t i = 0; i + 1 < lane.points.size(); ++i)
                expect (lane.points[i].sampleTime < lane.points[i + 1].sampleTime, "points must be sorted by sampleTime");
        }

        beginTest ("Lane: replacing the same sampleTime does not duplicate");
        {
            Lane lane ("x");
            lane.addPoint ({ 100, 0.1f });
            lane.addPoint ({ 100, 0.9f });
            expectEquals ((int) lane.points.size(), 1);
            // The later point wins; the first value of 0.1 is gone.
            expectEquals (lane.points[0].value, 0.9f);
        }

        beginTest ("Lane: step curve holds previous value until next point");
        {
            Lane lane ("x");
            lane.addPoint ({ 0, 0.0f, Point::step });
            lane.addPoint ({ 100, 1.0f, Point::linear });
            // A linear segment would give 0.5 here, so this tells the two curves apart.
            expectEquals (lane.valueAt (50, 0.0f), 0.0f);
            // The step ends exactly at the next point, whose own value counts from there.
            expectEquals (lane.valueAt (100, 0.0f), 1.0f);
        }

        beginTest ("Roundtrip: save -> load preserves values, ids and modes");
        {
            Model model;
            auto* gain = model.findOrCreate ("gain");
            // Mode and flag are set away from their defaults, since a property lost on the way
            // would otherwise load as the same value and go unnoticed.
            gain->mode = Lane::write;
            gain->sampleAccurate = true;
            gain->addPoint ({ 0, 0.1f, Point::linear });
            gain->addPoint ({ 5000, 0.7f, Point::step });
            auto* pan = model.findOrCreate ("pan");
            pan->addPoint ({ 1000, 0.5f, Point::linear });

            Model loaded;
            loaded.fromValueTree (model.toValueTree());
            expectEquals ((int) loaded.lanes.size(), 2);

            auto* loadedGain = loaded.find ("gain");
            auto* loadedPan = loaded.find ("pan");
            expect (loadedGain != nullptr && loadedPan != nullptr);

            if (loadedGain != nullptr && loadedPan != nullptr)
            {
                expect (loadedGain->id == gain->id, "lane id not preserved");
                expect (loadedPan->id == pan->id, "lane id not preserved");
                // The enumerator is cast because expectEquals takes two arguments of one type and
                // mode is an int.
                expectEquals (loadedGain->mode, (int) Lane::write);
                expect (loadedGain->sampleAccurate);
                expectEquals ((int) loadedGain->points.size(), 2);

                if (loadedGain->points.size() == 2)
                {
                    // Exact comparison works because the float is stored as a double and converted
                    // back without loss.
                    expectEquals (loadedGain->points[0].value, 0.1f);
                    expectEquals (loadedGain->points[1].value, 0.7f);
                    expectEquals (loadedGain->points[1].curve, (int) Point::step);
                }
            }
        }

        beginTest ("Lane: empty -> valueAt returns default");
        {
            Lane lane ("x");
            // The odd default shows that the result comes from the argument and not from a
            // built-in zero.
            expectEquals (lane.valueAt (123, 0.42f), 0.42f);
        }

        beginTest ("Roundtrip: 10 lanes x 100 points stays byte-identical");
        {
            Model model;

            for (int i = 0; i < 10; ++i)
            {
                auto* lane = model.findOrCreate ("p_" + juce::String (i));
                lane->mode = i % 2 == 0 ? Lane::write : Lane::touch;

                // Times rise by 17 within a lane, so all 100 points are distinct and none replaces
                // another; lane 9 runs from 9000 to 10683. The values cycle through sixths from 0
                // to 1, most of which a float can only approximate, and every third point is a
                // step.
                for (int k = 0; k < 100; ++k)
                    lane->addPoint ({ (juce::int64) (i * 1000 + k * 17),
                                      juce::jmin (1.0f, (float) (k % 7) / 6.0f),
                                      k % 3 == 0 ? Point::step : Point::linear });
            }

            Model loaded;
            loaded.fromValueTree (model.toValueTree());
            expectEquals ((int) loaded.lanes.size(), 10);

            for (int i = 0; i < 10; ++i)
            {
                const auto laneName = "p_" + juce::String (i);
                auto* original = model.find (laneName);
                auto* copy = loaded.find (laneName);
                expect (original != nullptr && copy != nullptr);

                // Skips to the next lane, so one missing lane does not keep the rest from being
                // checked.
                if (original == nullptr || copy == nullptr)
                    continue;

                expect (copy->id == original->id, "lane id changed for " + laneName);
                expectEquals (copy->mode, original->mode);
                expectEquals ((int) copy->points.size(), 100);

                // The smaller size bounds the loop because the count check above does not stop the
                // test when it fails. Points are compared with their own operator==, so time,
                // value and curve must all match exactly, without a tolerance.
                for (size_t k = 0; k < juce::jmin (copy->points.size(), original->points.size()); ++k)
                    expect (copy->points[k] == original->points[k],
                            "point " + juce::String ((int) k) + " differs in lane " + juce::String (i));
            }
        }
    }
};

// Constructing a juce::UnitTest adds it to JUCE's global list of tests, so this object is all a
// runner needs to find the class. It is static so that it stays alive for the whole run.
static AutomationModelTests automationModelTests;

} // namespace wirebank::automation
