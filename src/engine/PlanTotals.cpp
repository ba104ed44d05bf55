/*
 * Collects the rows' shares of a plan, one add call per row, into path lists and byte counts per
 * volume.
 */
#include "engine/PlanTotals.h"

namespace engine
{
PlanTotals::PlanTotals (TargetFiles::Purpose purposeToUse) : purpose (purposeToUse)
{
}

void PlanTotals::add (const TargetFiles::Plan& plan, const TargetFiles::PlanShare& share)
{
    if (! share.included)
        return;

    if (share.createsFolder)
        directories.add (plan.folder.getFullPathName());

    (share.replaces ? existingFiles : newFiles).add (share.target.getFullPathName());
    // Creates the volume's entry on first use, so it has to stay above the purpose check for a
    // survey to list the volume.
    auto& space = spaceByDrive[driveKeys.get (share.target)];

    if (purpose != TargetFiles::Purpose::install)
        return;

    // Each volume is measured once, at its first row.
    if (space.freeBytes == DriveSpace::notMeasured)
        space.freeBytes = getFreeBytesFor (share.target);

    space.requiredBytes += share.requiredBytes;
}
} // namespace engine
