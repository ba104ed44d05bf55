#pragma once

/** What the installer's process returns when it stops early or ends without
    doing all it was asked; a normal run returns 0. Vendors' scripts test
    these numbers, so they never change. */
enum class ReturnCode
{
    installationIncomplete = 1, // ran to its end without writing, or removing, every ticked row whole
    runCanceled = 1, // stopped ("Cancel Installation", the close button) after it began writing or removing
    missingProductName = 2000,
    missingProductNameAdd = 2001,
    missingVersion = 2002,
    missingLicense = 2003,
    missingLogo = 2004,
    damagedArchive = 2005, // the product archive cannot be read as a whole (see payload::Archive): nothing was touched
    missingTargetFiles = 3000, // the archive lacks the files of a row it offers
    noDisplay = 4000, // no display to show the window on (Linux without DISPLAY): nothing was touched
    alreadyRunning = 4001 // the installer of the same product runs already: nothing was touched
};
