#pragma once

/** Sets the process return value and asks the application to quit. Returns at
    once: the caller goes on until control is back in the message loop, and
    message boxes opened after this close by themselves. Message thread only.

    Return values: 1 when an installation ran to its end without writing
    every ticked row, 2000 to 2004 for missing product metadata, 3000 when
    the archive lacks a target's files. */
void quitApplication (int returnCode);
