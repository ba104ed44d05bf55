#include "engine/WholeFileWriter.h"

bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    if (size == 0)
        return file.deleteFile();

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write is not reported as an error by the stream.
    if (temp.getFile().getSize() != (juce::int64) size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
