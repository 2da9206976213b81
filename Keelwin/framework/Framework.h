#pragma once
// Keelwin's application layer: the application object, modal dialogs from
// templates with message maps, window wrappers and command-line parsing
// (see README.md beside this file).
#include "Application.h"
#include "Dialog.h"
#include "MessageMap.h"
#include "Window.h"
