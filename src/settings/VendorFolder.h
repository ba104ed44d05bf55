#pragma once

#include "platform/Platform.h"

namespace settings
{
/** The vendor's name as the folder that groups its files: below the plug-in
    folders, for the settings file and for the product's all-users folder.
    Earlier installations are found by it, so it never changes. */
constexpr const char* vendorFolder = "Orvane";

/** The product's all-users folder, <all-users folder>/Orvane/<product>
    (C:\ProgramData\Orvane\<product> on a default Windows installation; see
    platform::getAllUsersFolder). Nothing is created. */
inline juce::File getCommonProductFolder (const juce::String& productName)
{
    const auto allUsers = platform::getAllUsersFolder();
    return allUsers == juce::File() ? juce::File() : allUsers.getChildFile (juce::String (vendorFolder) + "/" + productName);
}
} // namespace settings
