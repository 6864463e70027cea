/*
  Parameter lookup and value checking for the offline host.
*/
#include "HostParameters.h"

#include "ParameterIDs.h"

#include <cmath>
#include <cstdlib>

namespace HostParameters
{
namespace
{
constexpr int maxTextLength = 1024;

juce::String describeChoices (const juce::StringArray& texts)
{
    return "\"" + texts.joinIntoString ("\", \"") + "\"";
}

Resolved fail (const juce::String& message)
{
    Resolved result;
    result.error = message;
    return result;
}

Resolved resolveDiscrete (juce::AudioProcessorParameter& parameter, const juce::String& parameterId, const juce::String& valueText)
{
    const auto numSteps = parameter.getNumSteps();
    const auto typed = valueText.trim();
    juce::StringArray texts;

    for (int step = 0; step < numSteps; ++step)
    {
        const auto normalised = (float) step / (float) (numSteps - 1);
        const auto text = parameter.getText (normalised, maxTextLength);
        texts.add (text);

        if (text.equalsIgnoreCase (typed))
            return { &parameter, normalised, {} };
    }

    // A switch also takes the words a musician types for it, and 0 or 1 as its saved state holds it.
    if (numSteps == 2)
    {
        for (auto word : { "1", "on", "true", "yes" })
            if (typed.equalsIgnoreCase (word))
                return { &parameter, 1.0f, {} };

        for (auto word : { "0", "off", "false", "no" })
            if (typed.equalsIgnoreCase (word))
                return { &parameter, 0.0f, {} };
    }

    return fail ("\"" + valueText + "\" is not a value of " + parameterId + " (one of " + describeChoices (texts) + ")");
}

Resolved resolveContinuous (juce::AudioProcessorParameter& parameter, const juce::String& parameterId, const juce::String& valueText)
{
    double value = 0.0;

    if (! parseNumber (valueText, value))
        return fail ("\"" + valueText + "\" is not a number (for " + parameterId + ")");

    // The plug-in's own texts for the ends of the range give the range in its own units.
    const auto minimumText = parameter.getText (0.0f, maxTextLength);
    const auto maximumText = parameter.getText (1.0f, maxTextLength);
    const auto minimum = minimumText.getDoubleValue();
    const auto maximum = maximumText.getDoubleValue();
    const auto tolerance = 1.0e-9 * juce::jmax (1.0, std::abs (maximum - minimum));

    if (value < minimum - tolerance || value > maximum + tolerance)
    {
        auto range = minimumText + " to " + maximumText;

        if (parameter.getLabel().isNotEmpty())
            range << " " << parameter.getLabel();

        return fail ("value " + valueText.trim() + " for " + parameterId + " is out of range (" + range + ")");
    }

    const auto normalised = parameter.getValueForText (valueText.trim());

    if (! std::isfinite (normalised))
        return fail ("the plug-in did not accept " + valueText + " for " + parameterId);

    return { &parameter, juce::jlimit (0.0f, 1.0f, normalised), {} };
}
} // namespace

juce::String displayNameForId (const juce::String& parameterId)
{
    // Through the VST3 host a parameter's ID is a number, so the host finds each of the
    // plug-in's parameters by the display name the plug-in publishes for it.
    const auto* entry = ParameterIDs::find (parameterId.toStdString());
    return entry != nullptr ? entry->name : juce::String();
}

juce::StringArray allIds()
{
    juce::StringArray ids;

    for (const auto& entry : ParameterIDs::inLayoutOrder)
        ids.add (entry.id);

    return ids;
}

juce::AudioProcessorParameter* findById (juce::AudioPluginInstance& plugin, const juce::String& parameterId)
{
    const auto name = displayNameForId (parameterId);

    if (name.isEmpty())
        return nullptr;

    // The VST3 wrapper's own bypass is also called "Bypass"; it is not one of ours.
    auto* hostBypass = plugin.getBypassParameter();

    for (auto* parameter : plugin.getParameters())
        if (parameter != hostBypass && parameter->getName (maxTextLength) == name)
            return parameter;

    return nullptr;
}

Resolved resolve (juce::AudioPluginInstance& plugin, const juce::String& parameterId, const juce::String& valueText)
{
    if (displayNameForId (parameterId).isEmpty())
        return fail ("unknown parameter ID \"" + parameterId + "\" (known IDs: " + allIds().joinIntoString (", ") + ")");

    auto* parameter = findById (plugin, parameterId);

    if (parameter == nullptr)
        return fail ("the loaded plug-in has no parameter \"" + displayNameForId (parameterId) + "\" for " + parameterId);

    return parameter->isDiscrete() && parameter->getNumSteps() >= 2
               ? resolveDiscrete (*parameter, parameterId, valueText)
               : resolveContinuous (*parameter, parameterId, valueText);
}

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return false;

    // strtod, unlike juce::String::getDoubleValue, says where the number stopped, so "12abc" is refused.
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto parsed = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}
} // namespace HostParameters
