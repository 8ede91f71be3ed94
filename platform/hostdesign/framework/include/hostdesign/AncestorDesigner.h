// The designer of an inherited root: a root designed as a descendant of
// another root answers the designer of that ancestor.  Editors that must
// not remove what the ancestor brought (its components are part of the
// descendant) ask before they delete.
//
//     if (AncestorDesignerOf(designer)) ... // nothing inherited is deleted
#pragma once

#include "hostdesign/PropertyEditors.h"

struct IAncestorDesigner : IInterface {
    KX_INTERFACE(IAncestorDesigner, IInterface, "{3556DD8F-D9E7-4844-B552-E31D291E67AA}");
    // The ancestor root's designer; empty for a root of its own.
    virtual IPtr<IDesigner> GetAncestorDesigner() = 0;
};

// The ancestor designer of a designer, or empty (no designer, a root of its
// own, or a designer that does not design inherited roots).
inline IPtr<IDesigner> AncestorDesignerOf(const IPtr<IDesigner>& designer)
{
    const IPtr<IAncestorDesigner> a = Supports<IAncestorDesigner>(designer);
    return a ? a->GetAncestorDesigner() : IPtr<IDesigner>();
}
