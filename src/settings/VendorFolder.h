#pragma once

/** The vendor's name as the folder that groups its files: below the plug-in
    folders, for the settings file and for the product's all-users folder.
    Earlier installations are found by it, so it never changes. */
constexpr const char* vendorFolder = "Orvane";
