// The designer's way to a file's code editor.
#include "webpagedesigner/HTMLModule.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectAPI.h"

// Wraps the file's open module in a new source editor under the module's own file name; null
// without module services, a module or a buffer.
IPtr<IOTASourceEditor> GetMarkupOTAEditor(const QString& FileName)
{
    if (!Supports<IOTAModuleServices>(KestrixIDEServices())) return nullptr;
    const IPtr<TDocumentModule> module = kx::findModule(FileName);
    if (!module || !module->Buffer()) return nullptr;
    return IPtr<IOTASourceEditor>(new TSourceEditor(module->Buffer(), module->FileName()));
}
