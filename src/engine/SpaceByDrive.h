#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace engine
{
/** What an installation needs and finds on one volume. */
struct DriveSpace
{
    juce::int64 requiredBytes = 0; // may end negative when more is replaced than written
    juce::int64 freeBytes = notMeasured;

    static constexpr juce::int64 notMeasured = -1;
};

/** Volumes by drive key ("C:\ Label"), in case-sensitive key order. */
using SpaceByDrive = std::map<juce::String, DriveSpace>;

/** Bytes kept free on every volume. */
constexpr juce::int64 spaceReserveBytes = 10 * 1024 * 1024;

/** `file` itself when it exists, else its nearest existing ancestor: the
    folder that stands for the volume of a path not created yet. */
juce::File getNearestExistingFolder (const juce::File& file);

/** The bytes free on the volume that `file` will lie on, less the reserve;
    0 when there are fewer. */
juce::int64 getFreeBytesFor (const juce::File& file);

/** The key of the volume holding `file`: its root (platform::getVolumeRoot),
    one space and its label. */
juce::String getDriveKey (const juce::File& file);

/** getDriveKey for the files of one plan, each root's label asked for once:
    the query goes to the volume (under Wine to another process). */
class DriveKeys
{
public:
    juce::String get (const juce::File& file);

private:
    std::map<juce::String, juce::String> keysByRoot;
};
} // namespace engine
