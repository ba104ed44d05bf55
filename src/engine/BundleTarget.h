#pragma once

#include "engine/TargetFiles.h"

/** A row whose target is a folder extracted from the archive: the AAX
    bundle or the content library. The earlier one is removed before the new
    one is written, once the archive has shown that it can give the new one
    whole. */
class BundleTarget : public TargetFiles
{
public:
    BundleTarget (payload::Archive& archive, TargetQuestions& questions, const Description& description);

    bool isInArchive() const override;
    juce::int64 getInstallSize() const override;

protected:
    juce::File findLinkOnWritePaths (const juce::File& top, const juce::File& target) const override;
    InstallOutcome write (const Plan& plan, const juce::File& target) override;
};
