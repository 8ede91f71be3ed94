// A language writer for the tests of the writer base: "begin" is a reserved
// word with the replacement "begin_x" (as a renaming file would give),
// "end" one without; every emitter writes one line naming what it got.
#pragma once

#include "webserviceeditors/WSDLWriter.h"

namespace wstest {

class TRecordingWriter : public TWSDLWriter {
public:
    bool IsReservedWord(const QString& name, QString* replacement) override
    {
        if (name.compare("begin", Qt::CaseInsensitive) == 0) {
            *replacement = "begin_x";
            return true;
        }
        replacement->clear();
        return name.compare("end", Qt::CaseInsensitive) == 0;
    }
    QString SourceExt() override { return ".src"; }
    QString Escape(const QString& text) override { return text; }

protected:
    void WriteInterfaceBegin(const IPtr<IWSDLPortType>& pt, TPassWriterType) override
    {
        WriteLn("begin " + pt->GetName());
    }
    void WriteInterfaceEnd(const IPtr<IWSDLPortType>& pt, TPassWriterType) override { WriteLn("end " + pt->GetName()); }
    void WriteMethod(const IPtr<IWSDLOperation>& op, const IPtr<IWSDLPortType>&, TPassWriterType) override
    {
        WriteLn("method " + op->GetName());
    }
    void WriteEnum(const IPtr<IWSDLType>& t) override { WriteLn("enum " + t->GetName()); }
    void WriteAliasDef(const IPtr<IWSDLType>& t) override { WriteLn("alias " + t->GetName()); }
    void WriteArray(const IPtr<IWSDLType>& t) override { WriteLn("array " + t->GetName()); }
    void WriteComplexTypeClass(const IPtr<IWSDLType>& t, TPassWriterType pass) override
    {
        WriteLn(QStringLiteral("class %1 %2")
                    .arg(t->GetName())
                    .arg(pass.contains(PassWriterType::ptForwardDecl) ? "fwd" : "decl"));
    }
    void WriteRegCalls() override { WriteLn("registrations"); }
    void WriteIntfHeader() override { WriteLn("header"); }
    void WriteIntfFooter() override { WriteLn("footer"); }
    void WriteImplHeader() override { WriteLn("implementation"); }
    void WriteEnumPrologue() override { WriteLn("enums {"); }
    void WriteEnumEpilogue() override { WriteLn("} enums"); }
};

} // namespace wstest
