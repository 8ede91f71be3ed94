// What a person does around one gallery item of the gallery journey: what
// the item needs first (a document to import, a server to ask, a project
// with a unit), what it is given on its dialogs beyond their defaults, and
// what its units must hold.  Each case of the journey's table may name a
// `before` and a `check` of these.
#pragma once

#include "JourneyDefaults.h"
#include "JourneyHost.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectModel.h"
#include "rezavezaserver/RezaVezaServerProcess.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace journeys {

// One run of a gallery item.
struct GalleryRun {
    JourneyHost& host;
    QString work;                            // the work folder
    QTemporaryDir inputs{};                  // what the case hands the item, beyond the work folder
    std::function<void(QWidget*)> prepare{}; // given to the person answering the item's dialogs
    std::shared_ptr<void> peer{};            // a peer the item talks to, alive for the run
};

namespace gallery {

inline QString readText(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The made file with that name (no folder), or empty.
inline QString madeFile(const QStringList& Files, const QString& Name)
{
    for (const QString& f : Files)
        if (QFileInfo(f).fileName().compare(Name, Qt::CaseInsensitive) == 0) return f;
    return {};
}

// ---- the WSDL importer: a document of a ledger service, written to a file ----

inline QString ledgerWsdl()
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<wsdl:definitions name="Ledger" targetNamespace="urn:journey:ledger"
    xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:journey:ledger">
  <wsdl:types>
    <xsd:schema targetNamespace="urn:journey:ledger" elementFormDefault="qualified">
      <xsd:element name="GetBalance">
        <xsd:complexType><xsd:sequence><xsd:element name="account" type="xsd:string"/></xsd:sequence></xsd:complexType>
      </xsd:element>
      <xsd:element name="GetBalanceResponse">
        <xsd:complexType><xsd:sequence><xsd:element name="balance" type="xsd:decimal"/></xsd:sequence></xsd:complexType>
      </xsd:element>
    </xsd:schema>
  </wsdl:types>
  <wsdl:message name="GetBalanceIn"><wsdl:part name="parameters" element="tns:GetBalance"/></wsdl:message>
  <wsdl:message name="GetBalanceOut"><wsdl:part name="parameters" element="tns:GetBalanceResponse"/></wsdl:message>
  <wsdl:portType name="LedgerPortType">
    <wsdl:operation name="GetBalance">
      <wsdl:input message="tns:GetBalanceIn"/>
      <wsdl:output message="tns:GetBalanceOut"/>
    </wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="LedgerBinding" type="tns:LedgerPortType">
    <soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="GetBalance">
      <soap:operation soapAction="urn:journey:ledger/GetBalance"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input>
      <wsdl:output><soap:body use="literal"/></wsdl:output>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="LedgerService">
    <wsdl:port name="LedgerPort" binding="tns:LedgerBinding">
      <soap:address location="http://127.0.0.1:1/ledger"/>
    </wsdl:port>
  </wsdl:service>
</wsdl:definitions>
)");
}

// The document is written to a file beyond the work folder, and its path is
// typed into the wizard's location.
inline void importALedgerDocument(GalleryRun& Run)
{
    ASSERT_TRUE(Run.inputs.isValid());
    const QString document = Run.inputs.filePath(QStringLiteral("Ledger.wsdl"));
    QFile f(document);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ledgerWsdl().toUtf8());
    f.close();
    Run.prepare = [document](QWidget* Dialog) {
        if (auto* location = Dialog->findChild<QComboBox*>(QStringLiteral("WSDLLocation"));
            location && location->isVisible() && location->currentText() != document)
            location->setCurrentText(document);
    };
}

// The unit named after the document declares the service's interface and
// its getter.
inline void ledgerUnitsMade(const GalleryRun&, const QStringList& Files)
{
    const QString pas = madeFile(Files, QStringLiteral("Ledger.pas"));
    const QString cpp = madeFile(Files, QStringLiteral("Ledger.cpp"));
    ASSERT_TRUE(!pas.isEmpty() || !cpp.isEmpty())
        << "no unit named after the document among: " << Files.join(u", ").toStdString();
    if (!pas.isEmpty()) {
        const QString unit = readText(pas);
        EXPECT_TRUE(unit.contains(QStringLiteral("unit Ledger;"))) << unit.toStdString();
        EXPECT_TRUE(unit.contains(QStringLiteral("LedgerPortType = interface(IInvokable)"))) << unit.toStdString();
        EXPECT_TRUE(unit.contains(QStringLiteral("function GetLedgerPortType("))) << unit.toStdString();
    } else {
        const QString header = madeFile(Files, QStringLiteral("Ledger.h"));
        ASSERT_FALSE(header.isEmpty()) << "the C++ unit's header";
        const QString h = readText(header);
        EXPECT_TRUE(h.contains(QStringLiteral("LedgerPortType"))) << h.toStdString();
        EXPECT_TRUE(readText(cpp).contains(QStringLiteral("GetLedgerPortType("))) << readText(cpp).toStdString();
    }
}

// ---- the RezaVeza REST client module: a RezaVeza server to ask ----

// The RezaVeza test server runs for the item, its REST face on a reserved
// loopback port; the wizard's connection page gets that port and the
// server's login.
inline void aRezaVezaServerRuns(GalleryRun& Run)
{
    auto server = std::make_shared<RezaVezaServerProcess>();
    if (server->httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the RezaVeza test server's REST face";
    ASSERT_GT(server->port(), 0) << "the RezaVeza test server started";
    const QString port = QString::number(server->httpPort()), user = server->user(), password = server->password();
    Run.peer = server;
    Run.prepare = [port, user, password](QWidget* Dialog) {
        const auto give = [Dialog](const char* Name, const QString& Text) {
            if (auto* e = Dialog->findChild<QLineEdit*>(QString::fromLatin1(Name));
                e && e->isVisible() && e->text() != Text) {
                e->setText(Text);
                // As typed: the page keeps an edited port when the protocol changes.
                Q_EMIT e->textEdited(Text);
            }
        };
        give("EditPort", port);
        give("EditUserName", user);
        give("EditPassword", password);
    };
}

// The client module's unit uses the client classes unit, which holds the
// server's methods as a client class, both in the work folder.
inline void aRestClientModuleOfTheServer(const GalleryRun&, const QStringList& Files)
{
    const QString module = madeFile(Files, QStringLiteral("ClientModuleUnit1.pas"));
    const QString classes = madeFile(Files, QStringLiteral("ClientClassesUnit1.pas"));
    ASSERT_FALSE(module.isEmpty() || classes.isEmpty()) << Files.join(u", ").toStdString();
    EXPECT_TRUE(readText(module).contains(QStringLiteral("ClientClassesUnit1;"))) << readText(module).toStdString();
    EXPECT_TRUE(readText(classes).contains(QStringLiteral("TServerMethodsClient = class(TDSAdminRestClient)")))
        << readText(classes).toStdString();
}

// ---- a new code template: the person's documents folder in the work folder ----

// The person's documents folder (where new code templates go) is a folder
// of the work folder for the run, so what the item makes there is seen.
inline void theDocumentsFolderIsInTheWorkFolder(GalleryRun& Run)
{
    const QString documents = QDir(Run.work).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const bool had = qEnvironmentVariableIsSet("KPX_DOCUMENTS_DIR");
    const QByteArray saved = qgetenv("KPX_DOCUMENTS_DIR");
    qputenv("KPX_DOCUMENTS_DIR", documents.toUtf8());
    Run.peer = std::shared_ptr<void>(nullptr, [had, saved](void*) {
        if (had) qputenv("KPX_DOCUMENTS_DIR", saved);
        else qunsetenv("KPX_DOCUMENTS_DIR");
    });
}

// The new template is a code template file in the person's code templates
// folder, made from the template of templates.
inline void aCodeTemplateFileMade(const GalleryRun& Run, const QStringList& Files)
{
    const QString file = madeFile(Files, QStringLiteral("template1.xml"));
    ASSERT_FALSE(file.isEmpty()) << Files.join(u", ").toStdString();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(Run.work).filePath(QStringLiteral("Documents/code_templates")));
    const QString text = readText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("<codetemplate"))) << text.toStdString();
}

// ---- a unit test case: a project with a unit of a class to test ----

// File > New > the item with its defaults, as the journey runs every item.
inline void newItem(GalleryRun& Run, const char* Category, const char* Item)
{
    DefaultsAnswerer dialogs(QString::fromLatin1(Category), QString::fromLatin1(Item));
    ASSERT_TRUE(Run.host.click(QStringLiteral("FileNewItem")));
    ASSERT_TRUE(dialogs.chose) << "File > New showed no New Items dialog for " << Item;
    Run.host.idle();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << Item;
}

// A console application with a thread unit (a class with a method), saved,
// the unit in front: the test case wizard proposes it as the unit to test.
inline void aConsoleProjectWithAThreadUnitIsOpen(GalleryRun& Run)
{
    newItem(Run, "Kestrix.Ornith.New", "NewOrnithConsoleApp");
    if (::testing::Test::HasFatalFailure()) return;
    newItem(Run, "Kestrix.Ornith.IndividualFiles", "NewOrnithThread");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(kx::hostModuleServices()->GetActiveProject()) << "the console project is active";
    const IPtr<TDocumentModule> unit = kx::currentModule();
    ASSERT_TRUE(unit) << "the thread unit is in front";
    DefaultsAnswerer saving{QString(), QString()};
    ASSERT_TRUE(Run.host.click(QStringLiteral("FileSaveAllItem")));
    Run.host.idle();
    ASSERT_TRUE(QFileInfo(unit->FileName()).isFile()) << unit->FileName().toStdString();
    // The test unit's file (on the wizard's second page), which the test
    // engine leaves to the person to name.
    Run.prepare = [](QWidget* Dialog) {
        if (auto* name = Dialog->findChild<QLineEdit*>(QStringLiteral("UnitTestFileName"));
            name && name->text().trimmed().isEmpty())
            name->setText(QStringLiteral("TestJourney1.pas"));
    };
}

// The test case unit (a skeleton: no method was chosen) names the thread
// unit it tests.
inline void aTestCaseOfTheThreadUnit(const GalleryRun&, const QStringList& Files)
{
    const QString testCase = madeFile(Files, QStringLiteral("TestJourney1.pas"));
    const QString unit = madeFile(Files, QStringLiteral("Unit1.pas"));
    ASSERT_FALSE(testCase.isEmpty() || unit.isEmpty()) << Files.join(u", ").toStdString();
    EXPECT_TRUE(readText(unit).contains(QStringLiteral("class(TThread)"))) << readText(unit).toStdString();
    const QString text = readText(testCase);
    EXPECT_TRUE(text.contains(QStringLiteral("unit TestJourney1;"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Test cases of Unit1.pas"))) << text.toStdString();
}

} // namespace gallery
} // namespace journeys
