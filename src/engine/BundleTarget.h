#pragma once

#include "engine/TargetFiles.h"

namespace engine
{
/** A row whose target is a folder extracted from the archive: the AAX
    bundle, written beside the earlier one and swapped in, or the content
    library, updated file by file where it lies. Each installation records
    what it wrote (InstallationRecord). */
class BundleTarget : public TargetFiles
{
public:
    BundleTarget (payload::Archive& archive, TargetQuestions& questions, const Description& description);

protected:
    /** Below the bundle too: every folder that an entry is written into
        (findLinkOnExtractionPaths). */
    juce::File findLinkOnWritePaths (const juce::File& top, const juce::File& target) const override;
    InstallOutcome write (const Plan& plan, const juce::File& target) override;

private:
    InstallOutcome writeInPlace (const juce::File& target, const FolderDeletion& earlier);
    InstallOutcome writeBeside (const juce::File& target);
};
} // namespace engine
