#pragma once

#include "payload/ReturnCode.h"

namespace targets
{
/** Sets the process return value and asks the application to quit. Returns at
    once: the caller goes on until control is back in the message loop, and
    message boxes opened after this close by themselves. Message thread only. */
void quitApplication (ReturnCode returnCode);
} // namespace targets
