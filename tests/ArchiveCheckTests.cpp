/*
 * Runs the product archive check over prepared archives and compares what it reports, line by
 * line, with what is expected. The helper check() turns the list of problems into short strings,
 * so that most cases need only the entry and the first words; the tests that care about the
 * details ask for more words. Archives without problems must give an empty list, notes included.
 * The size test makes its own file instead of loading one.
 */
#include "payload/ProductArchiveCheck.h"
#include "support/TestSupport.h"

#include <filesystem>

using namespace testing_support;
using namespace engine;

namespace
{
/** "<entry>: <problem>" for each problem, the problem cut to `words` words so
    that a case names what is wrong without restating the whole text. */
juce::StringArray check (const juce::String& archive, int words = 3)
{
    juce::StringArray lines;

    // The `true` makes the stream keep its own copy of the bytes, so it does not depend on how
    // long loadArchive's result lives. The second argument is the name under which problems of the
    // archive as a whole are reported, such as "not-a-zip.zip".
    for (const auto& p : payload::checkProductArchive (std::make_unique<juce::MemoryInputStream> (loadArchive (archive), true), archive + ".zip"))
    {
        juce::StringArray w;
        // Splits at spaces but keeps quoted text in one piece, so `the entry "VST
        // 64bit/Lumetra.dll" is encrypted` counts the quoted path as its third word, space and
        // all.
        w.addTokens (p.problem, " ", "\"");
        // Drops everything from index `words` on. The count reaches past the end on purpose: JUCE
        // limits the range to the array, and a problem with fewer words stays whole.
        w.removeRange (words, w.size());
        // The "note: " mark is added after the cut and does not use up a word, so a note still
        // shows three words of its text.
        lines.add (p.entry + ": " + (p.kind == payload::ArchiveProblem::Kind::note ? "note: " : "") + w.joinIntoString (" "));
    }

    return lines;
}
} // namespace

TEST (ArchiveCheck, ArchivesTheInstallerTakesWholeAreFine)
{
    // The empty list also rules out notes, since check() returns those as lines too.
    for (auto* name : { "complete", "three-rows", "links", "folders-naming-the-bundle" })
        EXPECT_EQ (check (name), juce::StringArray()) << name;
}

TEST (ArchiveCheck, EachProblemIsNamedWithItsEntry)
{
    // The bundle's folder, with its closing slash. Entries below it are written as `b` plus the
    // rest, and `b` alone stands for the bundle itself.
    const auto b = juce::String ("AAX/Lumetra.aaxplugin/");
    // Each case lists the lines in the order in which the check must report them; a line too many,
    // one too few or two swapped fail the case.
    const std::vector<std::pair<const char*, juce::StringArray>> cases = {
        { "not-a-zip", { "not-a-zip.zip: not a ZIP" } },
        { "stub-in-front", { "stub-in-front.zip: the central directory" } },
        { "directory-offset-4-high", { "directory-offset-4-high.zip: the central directory" } },
        // What the installer refuses whole, in one line each.
        { "damaged-cut-short", { "damaged-cut-short.zip: there is no" } },
        { "damaged-garbage-after", { "damaged-garbage-after.zip: there is no" } },
        { "damaged-two-archives", { "damaged-two-archives.zip: the last end" } },
        { "damaged-overlapping", { "damaged-overlapping.zip: the data of" } },
        { "damaged-bzip2-entry", { "damaged-bzip2-entry.zip: the entry \"VST3 64bit/Lumetra.vst3\"" } },
        { "damaged-encrypted-entry", { "damaged-encrypted-entry.zip: the entry \"VST 64bit/Lumetra.dll\"" } },
        // Made of the product's own folder, and with zip -D.
        { "check-parent-folder", { "check-parent-folder.zip: every entry lies" } },
        { "check-no-folder-entries", { "check-no-folder-entries.zip: the archive has" } },
        { "missing-name-and-logo", { "metaData/productName.txt: is missing or", "metaData/logo.svg: is missing or" } },
        { "missing-productNameAdd", { "metaData/productNameAdd.txt: is missing or" } },
        // The installer shows the product's name instead: no problem.
        { "undecodable-logo", { "metaData/logo.svg: note: does not decode" } },
        { "check-name-line-end", { "metaData/productName.txt: the product name" } },
        { "missing-vst64", { "VST 64bit/Lumetra.dll: is missing: the" } },
        { "check-letter-case", { "VST 64bit/Lumetra.dll: is missing: the" } },
        { "check-32bit-folder-only", { "VST 32bit/Lumetra.dll: is missing: entries" } },
        { "check-library-prefix-only", { "ContentLibrary/: is missing: entries" } },
        // In the order of the window's rows.
        { "check-no-plug-ins", { "ContentLibrary/: is missing: entries", "VST 32bit/Lumetra.dll: is missing: entries", "VST 64bit/Lumetra.dll: is missing: the", "VST3 32bit/Lumetra.vst3: is missing: entries", "VST3 64bit/Lumetra.vst3: is missing: the", b + ": is missing: the" } },
        { "check-empty-bundle", { b + ": holds no files;" } },
        { "check-dot-slash", { "check-dot-slash.zip: every entry's name" } },
        { "six-rows", { "ContentLibrary/Presets/a.tesk3: comes before any", "ContentLibrary/Presets/b.tesk3: comes before any" } },
        { "bundle-missing-folder", { b + "NoFolder/file.bin: comes before any" } },
        { "damaged", { b + "Contents/bad-crc.bin: is damaged: its" } },
        { "damaged-vst3", { "VST3 64bit/Lumetra.vst3: is damaged: its" } },
        { "damaged-vst3-crc", { "VST3 64bit/Lumetra.vst3: is damaged: its" } },
        { "long-link", { b + "Contents/long.dll: is a symbolic" } },
        { "lookups", { "METADATA/VERSION.TXT: has the name", "metaData/productName.txt: is missing or", "metaData/productNameAdd.txt: is missing or", "metaData/license.txt: is missing or", "metaData/logo.svg: is missing or" } },
        { "hostile-dotdot", { b + "../escaped.txt: leaves its folder" } },
        { "hostile-dotdot-backslash", { b + "..\\escaped.txt: leaves its folder" } },
        { "hostile-absolute", { b + "//tmp/kestrune-escaped.txt: leaves its folder" } },
        { "hostile-drive", { b + "C:/escaped.txt: leaves its folder" } },
        { "hostile-nested-dotdot", { b + "Contents/../../escaped.txt: leaves its folder" } },
        { "hostile-link", { b + "Contents/out: is a symbolic", b + "Contents/out/escaped.txt: lies inside the" } },
        { "check-links", { b + "Contents/absolute.dll: is a symbolic", b + "Contents/x64/up.dll: is a symbolic", "Readme.txt: is a symbolic" } },
    };

    // Joined into one string, so that a failure prints both lists in full next to the archive's
    // name.
    for (const auto& [archive, expected] : cases)
        EXPECT_EQ (check (archive, 3).joinIntoString ("\n"), expected.joinIntoString ("\n")) << archive;
}

TEST (ArchiveCheck, LinkProblemsSayWhereTheLinkPoints)
{
    // With 100 words the quoted link targets survive the cut, which three words would remove.
    const auto lines = check ("check-links", 100);
    // Stops here on a wrong count, because the indexes below rely on the order of the lines.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].contains ("absolute path \"/usr/lib/x.dll\"")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("\"../../../Other/x.dll\", outside its bundle")) << lines[1];
    // JUCE gives an empty string for an index out of range, so an empty report fails the
    // expectation instead of crashing.
    EXPECT_TRUE (check ("check-letter-case", 100)[0].contains ("\"vst 64bit/Lumetra.dll\" differs in letter case"));
}

TEST (ArchiveCheck, LinesNameWhatTheyFound)
{
    // Each text is a part of the full line, to be found exactly as written, punctuation included.
    // Rewording a problem in the checker therefore means changing it here as well.
    const std::pair<const char*, const char*> cases[] = {
        { "check-near-miss", "(the folder \"VST 64bit/\" holds \"Lumetra Keys.dll\"; the file must be named after the product name in \"metaData/productName.txt\")" },
        { "damaged-bzip2-entry", "the entry \"VST3 64bit/Lumetra.vst3\" is compressed with bzip2 (method 12);" },
        { "damaged-encrypted-entry", "the entry \"VST 64bit/Lumetra.dll\" is encrypted;" },
        { "damaged-overlapping", "the data of \"ContentLibrary/Presets/0.tesk3\" begins inside that of \"ContentLibrary/Presets/a.tesk3\" (and 2 more entries" },
        { "damaged-two-archives", "(another archive appended after this one, or a damaged archive); the installer says \"This installer's data is damaged. Please download the installer again.\" and stops with return code 2005" },
        { "check-parent-folder", "under the folder \"Lumetra/\"" },
        { "check-no-folder-entries", "cannot write the 4 files in folders of a bundle or the content library, \"ContentLibrary/Presets/a.tesk3\" the first" },
    };

    for (const auto& [archive, text] : cases)
    {
        // A limit of 1,000 words in effect turns the cut off.
        const auto lines = check (archive, 1000);
        // These archives must each give exactly one line, so a problem reported twice or a
        // follow-up problem fails the case.
        ASSERT_EQ (lines.size(), 1) << archive;
        EXPECT_TRUE (lines[0].contains (text)) << lines[0];
    }
}

TEST (ArchiveCheck, AnArchiveTooLargeToCarryIsOneLineNamingBothSizes)
{
    // Sparse files: only the size is looked at.
    TempFolder temp;
    const auto file = temp / "Product.zip";

    // Both sides of the limit: at exactly the maximum the check must go on to read the file, and
    // one byte more must stop it at the size.
    for (const auto size : { payload::maximumArchiveBytes, payload::maximumArchiveBytes + 1 })
    {
        // On the second turn the file already exists, which create() accepts. It has to exist
        // before resize_file, which throws for a missing file.
        ASSERT_TRUE (file.create().wasOk());
        std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) size);
        const auto problems = payload::checkProductArchive (std::make_unique<juce::FileInputStream> (file), "Product.zip");
        // An assertion, since problems[0] on an empty vector would be undefined behaviour.
        ASSERT_EQ (problems.size(), (size_t) 1) << size;

        // The file holds no ZIP data, so at the permitted size the expected problem is "not a ZIP
        // archive", which shows that the size was accepted. The figures in the other text belong
        // together: 4,200,000,000 - 6,000,000 = 4,194,000,000.
        if (size > payload::maximumArchiveBytes)
            EXPECT_EQ (problems[0].problem, "the archive is 4,194,000,001 bytes; an installer carries at most 4,194,000,000 bytes of archive "
                                            "(Windows starts no installer above 4,200,000,000 bytes, and its program and signature take up to 6,000,000 of them)");
        else
            EXPECT_TRUE (problems[0].problem.startsWith ("not a ZIP archive")) << problems[0].problem;
    }
}

TEST (ArchiveCheck, EntriesPastA16BitCountAreChecked)
{
    // ZIP64 end records (70,019 entries), and a count of exactly 65,536
    // stored as 0 without them.
    for (auto* name : { "check-many-entries", "check-65536-entries", "zip64-everywhere" })
        EXPECT_EQ (check (name), juce::StringArray()) << name;
}
