#pragma once

#include "engine/TargetFiles.h"
#include "payload/ArchiveLayout.h"
#include "support/TestFiles.h"

#include <deque>
#include <functional>

/** What the suites of the rows' planning, writing and removal share, none of
    which needs a display: a row's work on disk over a test archive, answered
    from a script, and file system faults that only root can make. */
namespace testing_support
{
/** Answers the row work's questions as a user would, from a script, and
    records every box, question and status line. */
class ScriptedQuestions : public engine::TargetQuestions
{
public:
    /** The next "An error has occurred" gets `answer`, after `before` ran;
        one beyond the script gets "Cancel Installation". */
    void answer (engine::RetryIgnoreCancel answer, std::function<void()> before = {});

    engine::RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message) override;
    void showInformation (const juce::String& title, const juce::String& message) override;
    void showStatus (const juce::String& text) override;
    void onBytesWritten (juce::int64 bytesOfRowSoFar) override;
    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& patterns) override;

    /** Called with every status line, and after every report of bytes: a
        test acts at that moment of the row's work, as another process would. */
    std::function<void (const juce::String& status)> onStatus;
    std::function<void()> onBytes;

    std::vector<SeenBox> seen; // questions under the title "An error has occurred"
    juce::StringArray status;
    juce::int64 bytesWritten = -1; // the last report

    /** "title | message" of every box, for failure messages. */
    juce::String describeSeen() const;

private:
    struct Step
    {
        engine::RetryIgnoreCancel answer;
        std::function<void()> before;
    };
    std::deque<Step> script;
};

/** One row's work on disk, over a test archive, for the product "Lumetra". */
struct RowFiles
{
    using Ending = engine::TargetFiles::Ending;

    RowFiles (const juce::String& archiveName, const payload::layout::Row& row, const juce::File& fixedFolderAbove = {});

    /** Ticks the row with this folder, as confirming a run does. */
    void choose (const juce::File& folder) { plan = { true, folder }; }

    juce::File target() const { return files->getTarget (plan); }
    engine::TargetFiles::InstallOutcome install() { return files->install (plan); }
    Ending uninstall() { return files->uninstall (plan); }

    payload::Archive archive; // read from the archive's file, as the installer reads its own

    ScriptedQuestions questions;
    engine::TargetFiles::Plan plan;
    std::unique_ptr<engine::TargetFiles> files;
};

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
