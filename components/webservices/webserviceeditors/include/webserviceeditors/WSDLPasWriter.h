// The Pascal unit writer: the whole generated unit (interface section with
// constants, forwards, enumerations, aliases, arrays, remotable classes,
// invokable interfaces and factory declarations; implementation section
// with the factories or the server classes and stubs, the class bodies; the
// initialization section registering interfaces and types), and the
// settings include text.
#pragma once

#include "webserviceeditors/WSDLWriter.h"

class WEBSERVICEEDITORS_EXPORT TWSDLPasWriter : public TWSDLWriter {
public:
    TWSDLPasWriter() = default;
    // Keeps the importer and prepares the names (the output name: the
    // importer's definitions name for "_" or an empty name).
    explicit TWSDLPasWriter(const IPtr<IWSDLImporter>& importer, const QString& outFileName = QString());

    QString GetTypeInfo(const IPtr<IWSDLType>& type) override;
    bool IsReservedWord(const QString& name, QString* replacement) override;
    bool IsCaseSensitive() override { return false; }
    QString GetTypeInfoPad() override { return QStringLiteral("  "); }
    QString SourceExt() override { return QStringLiteral(".pas"); }
    // The unit name: "_" before a leading digit; numbered (1, 2, ...) while
    // it equals a port type's or type's language name or, with
    // `checkProject`, names a ".pas" file of the active project.
    void SetOutFile(const QString& outFile, bool checkProject) override;
    // The inside of a Pascal string literal: quotes doubled, control
    // characters and characters from 256 on written as '#<code>' (the
    // literal closed, the character code, the literal reopened).
    QString Escape(const QString& text) override;
    // A text inside a comment: no line break, and no brace that would end
    // or nest a "{ }" comment.
    QString CommentSafe(const QString& text) const override;

    // Appends the settings include text; true.
    bool WriteSettingsFile();
    // In verbose mode the tag as a line.
    void WriteTypeIntro(const IPtr<IWSDLType>& type);
    // The " or "-joined index flag constants of a member.
    QString GetPartFlagList(const IPtr<IWSDLPart>& part, TPartFlag exclude) const override;
    static bool IsDynArrayType(const QString& name);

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
    void WriteImplHeader() override;
    void WriteEnumPrologue() override;
    void WriteEnumEpilogue() override;

private:
    bool WriteAttributeWarning(const IPtr<IWSDLType>& type);
    void WriteTypeRegistration(const IPtr<IWSDLType>& type);
    void WritePortTypeRegistration(const IPtr<IWSDLPortType>& portType);
    QString SOAPActionList(const QString& portTypeName, const QString& actions);
};
