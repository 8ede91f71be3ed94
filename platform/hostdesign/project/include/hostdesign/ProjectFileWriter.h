// A project that writes its project file its own way (a personality's
// project with more than the host's MSBuild properties to keep) answers
// this; the host's Save and Save All write other projects with
// kx::saveProjectFile (ProjectStorage.h).
#pragma once

#include "rtl/Interfaces.h"

struct IOTAProjectFileWriter : IInterface {
    KX_INTERFACE(IOTAProjectFileWriter, IInterface, "{A4C81E37-59D2-4B6F-8E03-D7B2F61C9A45}");
    // Writes the project file and clears the modified flag; raises
    // EFCreateError when it cannot be written.
    virtual void WriteProjectFile() = 0;
};
