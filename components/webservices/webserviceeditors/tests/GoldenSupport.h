// Fixtures and golden files of the code writers: the import fixtures and
// option sets every writer is checked on, small rpc documents built around
// given types and messages, and the golden files (tests/golden) with the
// fixture folder written as "<fixtures>/", rewritten with KX_UPDATE_GOLDEN.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QBuffer>

#include <initializer_list>

#include <gtest/gtest.h>

namespace wstest {

inline const QString kFixtures = QStringLiteral(KX_WSE_TEST_DIR "/wsdl/");

inline QString foldFixtures(QString text) { return text.replace(kFixtures, QStringLiteral("<fixtures>/")); }

inline void expectGolden(const QString& name, const QString& text)
{
    const QString path = QStringLiteral(KX_WSE_TEST_DIR "/golden/") + name;
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(KX_WSE_TEST_DIR "/golden"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(foldFixtures(text).toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(foldFixtures(text).toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name.toStdString();
}

inline const char* const kWriterFixtures[] = {"StockQuote", "Inventory", "Photos", "Weather12", "SelfImport"};

// One set of options: the defaults with `set` added and `cleared` removed.
struct WriterVariant {
    const char* suffix;
    std::initializer_list<WSDLGenFlags> set;
    std::initializer_list<WSDLGenFlags> cleared;
    void apply() const
    {
        Global_WSDLGenFlags = Default_WSDLGenFlags;
        for (WSDLGenFlags f : set) Global_WSDLGenFlags << f;
        for (WSDLGenFlags f : cleared) Global_WSDLGenFlags >> f;
    }
};
// Client, verbose, scoped enumerations, types in a namespace (the
// defaults); a terse server with accessors and plain enumerations; a terse
// client with constructors and array classes, without "specified" support.
inline const WriterVariant kWriterVariants[] = {
    {"client", {}, {}},
    {"server",
     {WSDLGenFlags::wfServer, WSDLGenFlags::wfUseSettersAndGetters},
     {WSDLGenFlags::wfVerbose, WSDLGenFlags::wfUseScopedEnumeration, WSDLGenFlags::wfTypesInNamespace}},
    {"terse",
     {WSDLGenFlags::wfAutoInitMembers, WSDLGenFlags::wfMapArraysToClasses},
     {WSDLGenFlags::wfVerbose, WSDLGenFlags::wfProcessOptionalNillable}},
};

// A WSDL document around `types` (schema content in urn:t), `messages` and
// the operations of one rpc/encoded port type "Svc" (binding operations
// generated from `operations`' names).
inline QByteArray rpcDocument(const QString& types, const QString& messages, const QStringList& operations,
                              const QString& portTypeName = QStringLiteral("Svc"),
                              const QString& location = QStringLiteral("http://h.invalid/svc"))
{
    QString ops, binding;
    for (const QString& op : operations) {
        ops +=
            QStringLiteral("<operation name='%1'><input message='tns:%1In'/><output message='tns:%1Out'/></operation>")
                .arg(op);
        binding += QStringLiteral("<operation name='%1'><soap:operation soapAction='urn:t#%1'/>"
                                  "<input><soap:body use='encoded' namespace='urn:t' "
                                  "encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'/></input>"
                                  "<output><soap:body use='encoded' namespace='urn:t' "
                                  "encodingStyle='http://schemas.xmlsoap.org/soap/encoding/'/></output>"
                                  "</operation>")
                       .arg(op);
    }
    return QStringLiteral("<definitions name='T' targetNamespace='urn:t' xmlns='http://schemas.xmlsoap.org/wsdl/' "
                          "xmlns:soap='http://schemas.xmlsoap.org/wsdl/soap/' "
                          "xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:tns='urn:t'>"
                          "<types><xsd:schema targetNamespace='urn:t'>%1</xsd:schema></types>%2"
                          "<portType name='%3'>%4</portType>"
                          "<binding name='SvcBinding' type='tns:%3'><soap:binding style='rpc' "
                          "transport='http://schemas.xmlsoap.org/soap/http'/>%5</binding>"
                          "<service name='SvcService'><port name='SvcPort' binding='tns:SvcBinding'><soap:address "
                          "location='%6'/></port></service>"
                          "</definitions>")
        .arg(types, messages, portTypeName, ops, binding, location)
        .toUtf8();
}

// A writer test: default options, no date in the header comment, imports
// held until the end.
class WriterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedStamp_ = NoDateStamp;
        NoDateStamp = true;
    }
    void TearDown() override
    {
        for (const auto& i : held_) CleanupTypes(i->GetWSDLTypes());
        NoDateStamp = savedStamp_;
    }
    IPtr<IWSDLImporter> import(const QString& location, QIODevice* stream = nullptr)
    {
        IPtr<IWSDLImporter> i = ImportWSDL(location, stream, nullptr, {}, QString(), {}, {}, {}, 5000, nullptr);
        held_.push_back(i);
        return i;
    }
    IPtr<IWSDLImporter> importText(const QByteArray& text, const QString& name = QStringLiteral("memory.wsdl"))
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        return import(name, &buffer);
    }
    std::vector<IPtr<IWSDLImporter>> held_;
    DefaultOptions options_;
    bool savedStamp_ = false;
};

} // namespace wstest
