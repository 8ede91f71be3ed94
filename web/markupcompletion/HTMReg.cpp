// Registration of the completion providers (see HTMReg.h).
#include "markupcompletion/HTMReg.h"

#include "markupcompletion/CSSCodCmplt.h"
#include "markupcompletion/HTMLCodCmplt.h"

namespace {
int gMarkupIndex = -1;
int gStyleSheetIndex = -1;
} // namespace

namespace HTMReg {

int MarkupProviderIndex() { return gMarkupIndex; }
int StyleSheetProviderIndex() { return gStyleSheetIndex; }

void IDERegister()
{
    // A failure propagates: an index not stored stays -1 and the provider
    // after it is not added.
    gMarkupIndex = kx::GlobalKibitzManager().Add(MarkupLanguageManager());
    gStyleSheetIndex = kx::GlobalKibitzManager().Add(CSSLanguageManager());
}

void finalization()
{
    if (gMarkupIndex != -1) kx::GlobalKibitzManager().Remove(gMarkupIndex);
    if (gStyleSheetIndex != -1) kx::GlobalKibitzManager().Remove(gStyleSheetIndex);
}

} // namespace HTMReg
