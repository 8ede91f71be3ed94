// The C++ writer: the model as a header (declarations: remotable classes,
// enumerations with their type-information holders, dynamic arrays,
// invokable interfaces and factory declarations) and a source (the server
// classes and stubs or the factories, the class constructors and
// destructors, and RegTypes registering everything with the SOAP runtime).
#pragma once

#include "webserviceeditors/WSDLWriter.h"

class WEBSERVICEEDITORS_EXPORT TWSDLCppWriter : public TWSDLWriter {
public:
    TWSDLCppWriter() = default;
    // Keeps the importer and prepares the names (the output name: the
    // importer's definitions name for "_" or an empty name).
    explicit TWSDLCppWriter(const IPtr<IWSDLImporter>& importer, const QString& outFileName = QString());

    QString GetTypeInfo(const IPtr<IWSDLType>& type) override;
    bool IsReservedWord(const QString& name, QString* replacement) override;
    QString TypeNameFromTypeInfo(PTypeInfo info) override;
    QString GetDataType(const IPtr<IWSDLType>& type) override;
    bool RemapMembersOfTypeName() override { return true; }
    QString IntfExt() override { return QStringLiteral(".h"); }
    bool HasSource() override { return true; }
    QString SourceExt() override { return QStringLiteral(".cpp"); }
    // The output name, numbered (1, 2, ...) with `checkProject` while the
    // active project holds a ".cpp" file of that name.
    void SetOutFile(const QString& outFile, bool checkProject) override;
    // The inside of a C++ string literal: backslash, double quote, line
    // breaks and other control characters escaped.
    QString Escape(const QString& text) override;
    // A text inside a comment: no line break, no "*/", no final backslash
    // that would join the next line to a "//" comment.
    QString CommentSafe(const QString& text) const override;
    // The source: its header comment and include, the implementations, the
    // registration routine.
    void WriteSource() override;
    // Writes nothing: the settings text is the Pascal writer's.
    bool WriteSettingsFile() { return false; }

    void WriteTypeNamespace(const QString& name, bool withUsing);
    void WriteSourceHeader();
    void WriteSourceFooter();
    // The " | "-joined index flag macros of a member or parameter.
    QString GetPartFlagList(const IPtr<IWSDLPart>& part, TPartFlag exclude) const override;
    QString ParamFlagsOutsideDocument(const IPtr<IWSDLPart>& part) const override;
    static bool IsDynArrayType(const QString&) { return false; }

protected:
    void WriteInterfaceBegin(const IPtr<IWSDLPortType>& portType, TPassWriterType pass) override;
    void WriteInterfaceEnd(const IPtr<IWSDLPortType>& portType, TPassWriterType pass) override;
    void WriteMethod(const IPtr<IWSDLOperation>& operation, const IPtr<IWSDLPortType>& portType,
                     TPassWriterType pass) override;
    void WriteEnum(const IPtr<IWSDLType>& type) override;
    void WriteAliasDef(const IPtr<IWSDLType>& type) override;
    void WriteArray(const IPtr<IWSDLType>& type) override;
    void WriteComplexTypeClass(const IPtr<IWSDLType>& type, TPassWriterType pass) override;
    void WriteRegCalls() override;
    void WriteIntfHeader() override;
    void WriteIntfFooter() override;

private:
    // "*" after the name of a class type.
    QString Ptr(const IPtr<IWSDLType>& type) const;
    QString ScopedName(const IPtr<IWSDLType>& type, const QString& operationName) const;
    QString SampleReturn(const IPtr<IWSDLType>& type, const QString& operationName);
    void WritePortTypeRegistration(const IPtr<IWSDLPortType>& portType);
    void WriteTypeRegistration(const IPtr<IWSDLType>& type);

    QString FNamespace;
};
