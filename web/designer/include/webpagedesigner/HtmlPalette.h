// The HTML snippets of the tool palette: what a snippet item answers.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>

// A palette item that carries a piece of markup.
struct ISnippletItem : IInterface {
    KX_INTERFACE(ISnippletItem, IInterface, "{78943C0C-724B-424F-9BFA-719D3D5AA6C3}");
    virtual QString GetSnippletText() = 0;
    virtual int GetSnippletNumber() = 0;
    virtual QString GetEditOptionsIDString() = 0;
    // Does nothing.
    virtual void Reserved() = 0;
};
