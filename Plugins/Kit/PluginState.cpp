/*
 * Turns saved XML into a ValueTree whose parameter values are limited before the caller gets it.
 * Both readers parse through SafeXml and meet in limitedTree, which converts the XML and has
 * limitToParameters walk the tree with a lookup of the processor's parameters by ID. The processor
 * is only read: applying the tree is left to the caller.
 */
#include "PluginState.h"

#include "SafeXml.h"

#include <map>

namespace PluginState
{
    namespace
    {
        using ParametersById = std::map<juce::String, const juce::RangedAudioParameter*>;

        // The map borrows the processor's parameters, so it must not outlive the processor.
        // Parameters without a range are left out, and values stored under their IDs stay
        // untouched.
        ParametersById parametersOf (const juce::AudioProcessor& processor)
        {
            ParametersById parameters;
            for (const auto* parameter : processor.getParameters())
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                    parameters[ranged->getParameterID()] = ranged;
            return parameters;
        }

        void limitNode (juce::ValueTree& node, const ParametersById& parameters)
        {
            static const juce::Identifier idProperty ("id"), valueProperty ("value");

            if (node.hasProperty (idProperty) && node.hasProperty (valueProperty))
                if (const auto found = parameters.find (node[idProperty].toString()); found != parameters.end())
                    node.setProperty (valueProperty, limitedValue (*found->second, (double) node[valueProperty]), nullptr);

            // Setting a property that already exists neither adds nor moves one, so the index
            // stays valid while values are rewritten.
            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i);
                if (name == idProperty || name == valueProperty)
                    continue;
                if (const auto found = parameters.find (name.toString()); found != parameters.end())
                    node.setProperty (name, limitedValue (*found->second, (double) node[name]), nullptr);
            }

            // A ValueTree is a reference to shared data, so changing this copy of the child
            // changes the tree itself.
            for (auto child : node)
                limitNode (child, parameters);
        }

        juce::ValueTree limitedTree (const SafeXml::Parsed& parsed, const juce::AudioProcessor& processor)
        {
            // An invalid tree tells the caller that nothing could be read.
            if (parsed.xml == nullptr)
                return {};
            auto tree = juce::ValueTree::fromXml (*parsed.xml);
            limitToParameters (tree, processor);
            return tree;
        }
    }

    float limitedValue (const juce::RangedAudioParameter& parameter, double value)
    {
        const auto& range = parameter.getNormalisableRange();
        // Tested first because NaN fails every comparison and would pass through jlimit unchanged.
        // The default is stored as 0 to 1 and needs converting to the parameter's units. With a
        // range of 20 to 20000, 50000 becomes 20000, but infinity becomes the default.
        if (! std::isfinite (value))
            return range.convertFrom0to1 (parameter.getDefaultValue());
        return (float) juce::jlimit ((double) range.start, (double) range.end, value);
    }

    void limitToParameters (juce::ValueTree& tree, const juce::AudioProcessor& processor)
    {
        // The lookup is built once here and shared by the whole recursion.
        if (tree.isValid())
            limitNode (tree, parametersOf (processor));
    }

    juce::ValueTree readBlock (const void* data, int sizeInBytes, const juce::AudioProcessor& processor)
    {
        return limitedTree (SafeXml::parseBinary (data, sizeInBytes), processor);
    }

    juce::ValueTree readFile (const juce::File& file, const juce::AudioProcessor& processor)
    {
        return limitedTree (SafeXml::parseFile (file), processor);
    }
}
