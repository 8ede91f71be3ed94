// The File menu of the host's main window: New (the New Items dialog over
// the gallery), Open (projects, project groups and files, through the
// designers, the open handlers the packages register and the module
// services), Reopen, Save, Save As, Save All, Close, Close All and Exit.
#pragma once

#include <QString>

namespace kx {
// Gives the File items of the host's main menu their handlers, adds Reopen
// below Open, and keeps Save All enabled only while something is unsaved.
void InstallFileCommands();
// Closes what Open showed in designers (before the packages go).
void CloseFileCommandRoots();
// Opens the file as File > Open does (and lists it under Reopen); raises
// when it cannot be opened.
void OpenFileAsPerson(const QString& FileName);
} // namespace kx
