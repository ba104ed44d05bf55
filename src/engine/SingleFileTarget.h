#pragma once

#include "engine/TargetFiles.h"

namespace engine
{
/** A row whose target is one plug-in file. It is decompressed and checked
    beside its place before anything is removed, so that a damaged entry or
    a full volume leaves the earlier installation as it was. */
class SingleFileTarget : public TargetFiles
{
public:
    SingleFileTarget (payload::Archive& archive, TargetQuestions& questions, const Description& description);

protected:
    juce::File findLinkOnWritePaths (const juce::File& top, const juce::File& target) const override;
    InstallOutcome write (const Plan& plan, const juce::File& target) override;
};
} // namespace engine
