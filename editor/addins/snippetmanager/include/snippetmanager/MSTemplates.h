// The code template file format "VSTemplate1.0" (unit MSTemplates): the
// other editor's XML form of code templates, mapped onto the template model.
#pragma once

#include "snippetmanager/CodeTemp.h"

namespace MSTemplates {
// The format's name and its namespace.
SNIPPETMANAGER_EXPORT extern const QString kFormat;
SNIPPETMANAGER_EXPORT extern const QString kNamespace;

// Registers the format's reader, writer and extension with the service,
// when the host answers it.
SNIPPETMANAGER_EXPORT void PostCreate();
void IDERegister();
void finalization();
} // namespace MSTemplates

class SNIPPETMANAGER_EXPORT TMSTemplateReaderFactory : public TTemplateReaderFactory {
public:
    bool HandlesFile(const QString& fileName) override;
    IPtr<IOTATemplateReader> CreateReader() override;
};

class SNIPPETMANAGER_EXPORT TMSTemplateReader : public TTemplateReader {
public:
    void Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate) override;
};

class SNIPPETMANAGER_EXPORT TMSTemplateWriterFactory : public TTemplateWriterFactory {
public:
    IPtr<IOTATemplateWriter> CreateWriter() override;
};

class SNIPPETMANAGER_EXPORT TMSTemplateWriter : public TTemplateWriter {
public:
    void Save(const IPtr<IOTACodeTemplate>& codeTemplate) override;
};
