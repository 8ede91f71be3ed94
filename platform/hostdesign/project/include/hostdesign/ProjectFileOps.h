// The project's add-file and remove-file operations as packages reach them:
// ask a project for IOTAProjectFileOperations.  The project answers it with
// an object of its own that holds the project.
#pragma once

#include "hostdesign/ProjectAPI.h"

struct IOTAProjectFileOperations : IInterface {
    KX_INTERFACE(IOTAProjectFileOperations, IInterface, "{C3E81F46-27B0-4D95-A6C2-5B9E0D71F4A8}");
    // Adds a file to the project (listed once, ignoring case); IsUnitOrForm
    // tells a unit of the program from a plain file the project carries.
    virtual void AddFile(const QString& FileName, bool IsUnitOrForm) = 0;
    // Takes a file out of the project; nothing for a file it does not list.
    virtual void RemoveFile(const QString& FileName) = 0;
};
