/*
 * Starts the installer's process with KestruneApplication as its application class.
 */
#include "app/EntryPoint.h"
#include "app/KestruneApplication.h"

KESTRUNE_START_APPLICATION (app::KestruneApplication)
