/*
 * Tells whether an extension, leading dot included, is an ASP.NET one, ignoring case.
 */
#include "webpagedesigner/HTMLUtil.h"

bool IsASPMarkupFileExt(const QString& Ext)
{
    for (const char* e : {".aspx", ".master", ".ascx", ".ashx", ".asmx", ".asax"})
        if (Ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}
