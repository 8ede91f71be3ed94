// The result code an OLE error of the browser control carries, for units
// that cannot include the control's headers beside the host's result codes.
#pragma once

#include <exception>

// True with the code when E is the control's OLE error.
bool DesignerOleErrorCode(const std::exception& E, int& Code);
