#pragma once

#include "engine/SpaceByDrive.h"
#include "engine/TargetFiles.h"

namespace engine
{
/** What a run's summary lists and sums, from the rows' shares of the plan
    in row order: the folders it creates, the files it creates and those it
    replaces (or an uninstallation removes), and per volume the bytes an
    installation needs against those free. A survey lists the volumes but
    measures nothing. Needs juce_core only.
*/
class PlanTotals
{
public:
    explicit PlanTotals (TargetFiles::Purpose purpose);

    /** Adds a row's share of `plan`; one not included adds nothing. */
    void add (const TargetFiles::Plan& plan, const TargetFiles::PlanShare& share);

    juce::StringArray directories, newFiles, existingFiles;
    SpaceByDrive spaceByDrive;

private:
    const TargetFiles::Purpose purpose;
    DriveKeys driveKeys;
};
} // namespace engine
