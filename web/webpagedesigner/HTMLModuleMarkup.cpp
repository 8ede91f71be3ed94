// The module handlers' way to the markup parser (HTMLModuleMarkup.h).
#include "HTMLModuleMarkup.h"

#include "webpagedesigner/HtmlRegions.h"

#include "markupcompletion/HTMLCodCmplt.h"

namespace kx::designer {

TOTARegions markupRegions(const QString& FileName) { return HtmlRegionParser()->GetRegions(FileName); }

TOTAErrors markupErrors(const QString& FileName) { return HtmlRegionParser()->GetErrors(FileName); }

// A null manager counts as not handling the file, so callers get a plain false and need no check
// of their own. Otherwise the manager's own answer is passed on.
bool markupManagerHandles(const QString& FileName)
{
    const IPtr<IOTAMLHintwiseManager> manager = MarkupLanguageManager();
    return manager && manager->HandlesFile(FileName);
}

} // namespace kx::designer
