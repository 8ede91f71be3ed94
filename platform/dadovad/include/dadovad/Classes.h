// The DadoVAD components in the class registry (loom/Classes.h), so that
// they are read from and written to the binary object stream:
//
//   TDVConnection     ConnectionDefName, LoginPrompt
//   every data set    Connection (by the component's name)
//   TDVQuery          SQL
//   TDVStoredProc     CatalogName, SchemaName, StoredProcName
//
// and each its design position as "Left" and "Top".  Registration is
// counted: the classes go with the last UnregisterDadoVADClasses.
#pragma once

#include "dadovad/Export.h"
#include "loom/Classes.h"

DADOVAD_EXPORT void RegisterDadoVADClasses();
DADOVAD_EXPORT void UnregisterDadoVADClasses();
