#pragma once

/** The answers to the one question about a file that could not be written
    or removed: what the engine asks through its caller. */
enum class RetryIgnoreCancel
{
    cancel, // "Cancel Installation", also Escape and a box closed by a quit
    retry,
    ignore
};
