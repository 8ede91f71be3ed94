// The start-up work of the markup parser unit: the schemas of the file
// kinds that have no document type of their own, in the file-to-schema
// mapper (the attribute editors are MLEditors' and the schema caches' lock
// is MLSymbolManager's).
#include "markupcompletion/MLParserInit.h"

#include "markupcompletion/MLSymbolManager.h"

namespace MLParser {

void initialization()
{
    IFileToSchemaMapperService* mapper = GetFileToSchemaMapperService();
    mapper->RegisterXMLFileSchema(QStringLiteral(".config"), QStringLiteral("DotNetConfig.xsd"));
    mapper->RegisterXMLFileSchema(QStringLiteral(".sitemap"), QStringLiteral("SiteMapSchema.xsd"));
    mapper->RegisterASPFileSchema(QStringLiteral(".aspx"), QStringLiteral("page_directives.xsd"));
    mapper->RegisterASPFileSchema(QStringLiteral(".ascx"), QStringLiteral("control_directives.xsd"));
    mapper->RegisterASPFileSchema(QStringLiteral(".asax"), QStringLiteral("asax_directives.xsd"));
    mapper->RegisterASPFileSchema(QStringLiteral(".ashx"), QStringLiteral("ashx_directives.xsd"));
    mapper->RegisterASPFileSchema(QStringLiteral(".master"), QStringLiteral("master_directives.xsd"));
}

} // namespace MLParser
