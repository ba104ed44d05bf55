#pragma once

#include "payload/PayloadPartsInputStream.h"

/** The parts of the product archive that the build embedded in this
    executable, in order. Only the installer's executables carry them. */
juce::Array<PayloadPart> getEmbeddedPayloadParts();
