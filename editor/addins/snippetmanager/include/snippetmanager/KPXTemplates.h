// The code template file format "KPXTemplate1.0" (unit KPXTemplates): the
// IDE's own XML form, one template per file.
#pragma once

#include "snippetmanager/CodeTemp.h"

namespace KPXTemplates {
// The format's name and its namespace (the 2006 path is written, the 2005
// path is read as well).
SNIPPETMANAGER_EXPORT extern const QString kFormat;
SNIPPETMANAGER_EXPORT extern const QString kNamespace;
SNIPPETMANAGER_EXPORT extern const QString kNamespace2005;

// Registers the format's reader, writer and extension with the service,
// when the host answers it.
SNIPPETMANAGER_EXPORT void PostCreate();
void IDERegister();
void finalization();
} // namespace KPXTemplates

class SNIPPETMANAGER_EXPORT TKPXTemplateReaderFactory : public TTemplateReaderFactory {
public:
    bool HandlesFile(const QString& fileName) override;
    IPtr<IOTATemplateReader> CreateReader() override;
};

class SNIPPETMANAGER_EXPORT TKPXTemplateReader : public TTemplateReader {
public:
    void Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate) override;
};

class SNIPPETMANAGER_EXPORT TKPXTemplateWriterFactory : public TTemplateWriterFactory {
public:
    IPtr<IOTATemplateWriter> CreateWriter() override;
};

class SNIPPETMANAGER_EXPORT TKPXTemplateWriter : public TTemplateWriter {
public:
    void Save(const IPtr<IOTACodeTemplate>& codeTemplate) override;
};
