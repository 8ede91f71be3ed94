// The multi-tier TCP server transport on the palette page "Rezaveza
// Server", with its keep-alive times shown read-only unless the first
// edited transport's keep-alive setting has the ordinal 1.
#pragma once

#include "tiertransporteditors/Export.h"

#include "hostdesign/PropertyEditors.h"

namespace DSDuvEvidar10ServerTransportReg {

class TIERTRANSPORTEDITORS_EXPORT TCtxEnabledProperty : public TIntegerProperty {
public:
    using TIntegerProperty::TIntegerProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
};

TIERTRANSPORTEDITORS_EXPORT void Register();
TIERTRANSPORTEDITORS_EXPORT void finalization();

} // namespace DSDuvEvidar10ServerTransportReg
