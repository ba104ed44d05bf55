#pragma once

#include "support/TestSupport.h"

/** What the suites of the rows' planning, writing and removal share: rows
    of an installer built from a test archive, and file system faults that
    only root can make. */
namespace testing_support
{
using Row = MainContentComponent::PluginLocationInstaller;

/** Chooses the row's folder and takes its plan, as confirming a run does. */
void choose (Row* row, const juce::File& folder);

/** Forgets the row's stored folders: earlier tests store theirs in the
    same settings file. */
void forgetStoredFolder (Installer& installer, Row* row);

/** The permission bits, as lstat reports them. */
int modeOf (const juce::File& f);

/** Is `f` a folder that nobody may write to? */
bool isReadOnlyFolder (const juce::File& f);

/** Makes `file` undeletable and unreplaceable, even for root, while it lives. */
struct ScopedImmutable
{
    explicit ScopedImmutable (const juce::File& f);
    ~ScopedImmutable();
    bool run (const char* flag) const;

    juce::File file;
    bool held = false;
};

/** Leaves the process 1 GB of address space beyond what it has mapped: a
    32-bit process has no more than a few GB in all. */
void limitAddressSpace();

/** Sets VmHWM, the peak of the resident set, back to the current VmRSS. */
bool resetPeakResidentSet();

/** `count` files with `extension` below `folder`, spread over three sub-folders. */
void makeFiles (const juce::File& folder, int count, const juce::String& extension);
} // namespace testing_support
