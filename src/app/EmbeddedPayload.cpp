#include "app/EmbeddedPayload.h"

extern "C"
{
    // Laid out by the build (cmake/scripts/embed.cmake): pairs of pointer and size.
    extern const PayloadPart kestrune_payload_parts[];
    extern const int kestrune_payload_part_count;
}

juce::Array<PayloadPart> getEmbeddedPayloadParts()
{
    return { kestrune_payload_parts, kestrune_payload_part_count };
}
