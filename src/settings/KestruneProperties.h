#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace settings
{
/** The installer's settings file: string values under case-insensitive keys,
    kept per user, with the all-users file of the same name as a read-only
    fallback. Message thread only.
*/
class KestruneProperties
{
public:
    KestruneProperties();
    virtual ~KestruneProperties();

    /** Opens both files on first use. */
    juce::String getValue (const juce::String& key, const juce::String& defaultValue = {});

    /** Stores into the per-user file; written 100 ms later or at destruction. */
    void setValue (const juce::String& key, const juce::String& value);

    static juce::PropertiesFile::Options getStorageOptions();

private:
    juce::ApplicationProperties properties;

    JUCE_DECLARE_NON_COPYABLE (KestruneProperties)
};
} // namespace settings
