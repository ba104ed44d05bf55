/*
 * Generates a program's entry function from the name of an application class: JUCE is given a
 * factory for that class, then runs its own main, whose result becomes the exit code.
 */
#pragma once

#include "platform/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** JUCE's START_JUCE_APPLICATION, spelled out so that the DLL search path is
    restricted before anything else runs. */
#if JUCE_WINDOWS
    #define KESTRUNE_MAIN_FUNCTION extern "C" int __stdcall WinMain (struct HINSTANCE__*, struct HINSTANCE__*, char*, int)
    #define KESTRUNE_MAIN_ARGS
#else
    #define KESTRUNE_MAIN_FUNCTION extern "C" int main (int argc, char* argv[])
    /* JUCE's main takes const char**, hence the cast; the Windows branch passes nothing. */
    #define KESTRUNE_MAIN_ARGS argc, (const char**) argv
#endif

/* Expands to function definitions, so use it once per program, at global scope. createInstance
   must be set before JUCE's main, which creates the application through it. */
#define KESTRUNE_START_APPLICATION(AppClass)                                       \
    juce::JUCEApplicationBase* juce_CreateApplication();                           \
    juce::JUCEApplicationBase* juce_CreateApplication() { return new AppClass(); } \
    KESTRUNE_MAIN_FUNCTION                                                         \
    {                                                                              \
        platform::restrictDllSearchPath();                                         \
        juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;       \
        return juce::JUCEApplicationBase::main (KESTRUNE_MAIN_ARGS);               \
    }
