#include "platform/AnchoredFolder.h"

namespace platform
{
bool AnchoredFolder::partsOf (const juce::File& item, const juce::File& top, juce::StringArray& parts)
{
    parts.clearQuick();

    if (item == top)
        return true;

    if (! item.isAChildOf (top))
    {
        jassertfalse; // every item lies below the top
        return false;
    }

    // Windows takes either separator.
    parts.addTokens (item.getRelativePathFrom (top), juce::File::getSeparatorChar() == '\\' ? "\\/" : "/", {});
    parts.removeEmptyStrings();
    return true;
}
} // namespace platform
