// The SOAP client components' registrations and editors: the palette, the
// service and port lists from the RIO's WSDL document with their three
// messages, the WSDL location's drop-down over "WSDLImp.ini", the client
// certificate chosen from the certificate store, and the units the
// selection editors ask for.
#include "webserviceeditors/SOAPReg.h"

#include "GoldenSupport.h"

#include "hostcore/Registrations.h"
#include "loom/Dialogs.h"
#include "rtl/IniFiles.h"
#include "soap/SOAPComponents.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

// Registers the package's components and editors anew for each case and takes them back
// afterwards. The helpers go through the design registry as a designer would: they select an
// object, fetch its property or selection editors and collect what those report.
class SOAPRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the case from running at all, so no case works with a missing
        // folder.
        ASSERT_TRUE(bin.isValid() && store.isValid());
        // Both variables point into temporary folders, so the history file and the certificate
        // store of the user running the tests are neither read nor changed.
        qputenv("KPX_BIN_DIR", bin.path().toUtf8());
        qputenv("KX_CERTIFICATE_STORE", store.path().toUtf8());
        // Comes before Register, so that the registry is there to take in the registrations.
        hook = kx::installDesignRegistry();
        SOAPReg::Register();
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        // The script of answers is shared by the process. It is cleared before and after each
        // case, so an answer left over from one is not used up by another.
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        // The unit's finalization runs while the registry is still installed; only then is the
        // handle let go.
        SOAPReg::finalization();
        hook.reset();
    }
    // Finds the editors for one selected object and keys them by property name. A name that has no
    // editor is missing from the map, and reading it with [] gives a null pointer, which is why
    // callers check first.
    std::map<QString, IPtr<IProperty>> rows(TPersistent* selected)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(selected);
        std::map<QString, IPtr<IProperty>> r;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { r[p->GetName()] = p; });
        return r;
    }
    static QStringList values(const IPtr<IProperty>& p)
    {
        QStringList r;
        p->GetValues([&](const QString& v) { r << v; });
        return r;
    }
    // Asks for the list and returns the text of the exception it raises. An empty result means
    // that the list came without a message, whatever it held.
    static QString message(const IPtr<IProperty>& p)
    {
        try {
            values(p);
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }
    // Collects the units from all selection editors of the object in the order they are reported.
    // Nothing is sorted or merged, so a unit named twice would show twice.
    QStringList units(TPersistent* selected)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(selected);
        QStringList r;
        for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(sel, designer))
            e->RequiresUnits([&](const QString& u) { r << u; });
        return r;
    }

    QTemporaryDir bin, store;
    kx::RegistrationHandle hook;
    // The owner of the components that the cases make, and the object the designer is built on. It
    // is declared before designer, so it is destroyed after it.
    TComponent root;
    IPtr<IDesigner> designer;
};

// The lists are compared whole, so both the order and the absence of further entries are part of
// what is checked.
TEST_F(SOAPRegTest, TheComponentsGoOnThePageAndTheEditorsAreBound)
{
    QStringList names;
    for (const TPaletteEntry& e : PaletteEntries(QStringLiteral("WebServices")))
        names << QString::fromLatin1(e.Class->ClassName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("THTTPRIO"), QStringLiteral("THTTPReqResp"),
                                  QStringLiteral("TOPToSoapDomConvert")}));
    const QString string = QStringLiteral("string");
    // Editors are compared by class address: the lookup must give this very class and not one that
    // merely behaves alike.
    EXPECT_EQ(GetEditorClass(string, THTTPRIO::Class(), QStringLiteral("Port")), &TWSDLRIOPortProperty::Class);
    EXPECT_EQ(GetEditorClass(string, THTTPRIO::Class(), QStringLiteral("Service")), &TWSDLRIOServiceProperty::Class);
    EXPECT_EQ(GetEditorClass(string, THTTPRIO::Class(), QStringLiteral("WSDLLocation")), &TWSDLLocationProperty::Class);
    EXPECT_EQ(GetEditorClass(QStringLiteral("TComponent"), THTTPReqResp::Class(), QStringLiteral("ClientCertificate")),
              &THTTPClientCertProperty::Class);
    // URL is a string property of the same class but has no editor bound to it. The bindings above
    // go by property name, not by type alone.
    EXPECT_EQ(GetEditorClass(string, THTTPRIO::Class(), QStringLiteral("URL")), nullptr);

    THTTPRIO rio(&root);
    THTTPReqResp node(&root);
    EXPECT_EQ(units(&rio),
              (QStringList{QStringLiteral("Soap.InvokeRegistry"), QStringLiteral("System.Net.URLClient")}));
    EXPECT_EQ(units(&node),
              (QStringList{QStringLiteral("System.Net.URLClient"), QStringLiteral("System.Net.HttpClient")}));
}

// Walks the editors through the states of one RIO, filling in one missing piece at a time to see
// which message comes next.
TEST_F(SOAPRegTest, ServiceAndPortListsComeFromTheWSDLDocument)
{
    THTTPRIO rio(&root);
    THTTPReqResp node(&root);
    auto r = rows(&rio);
    ASSERT_TRUE(r.count(QStringLiteral("Service")) && r.count(QStringLiteral("Port")));
    // Fetched once and used to the end. The editors read the RIO at each call, so the changes
    // below show without selecting it again.
    const IPtr<IProperty> service = r[QStringLiteral("Service")], port = r[QStringLiteral("Port")];
    EXPECT_EQ(service->GetAttributes(), (TPropertyAttributes{paValueList}));

    // The checks in order: the location, then the web node.
    EXPECT_EQ(message(service), SNoWSDLLocation);
    EXPECT_EQ(message(port), SNoWSDLLocation);
    rio.WSDLLocation = wstest::kFixtures + QStringLiteral("StockQuote.wsdl");
    EXPECT_EQ(message(service), SNoHTTPWebNode);
    rio.HTTPWebNode = &node;
    EXPECT_EQ(values(service), QStringList{QStringLiteral("StockQuoteService")});
    // The port list needs one thing more than the service list, a chosen service, and asks for it
    // after the location and the web node.
    EXPECT_EQ(message(port), SNoService);
    rio.Service = QStringLiteral("StockQuoteService");
    EXPECT_EQ(values(port), QStringList{QStringLiteral("StockQuotePort")});
    rio.Service = QStringLiteral("Elsewhere");
    // A service that the document does not have is no error: the list is just empty.
    EXPECT_TRUE(values(port).isEmpty());

    // A document that cannot be read leaves the lists empty, no message.
    rio.WSDLLocation = wstest::kFixtures + QStringLiteral("Missing.wsdl");
    EXPECT_TRUE(values(service).isEmpty());
    EXPECT_TRUE(values(port).isEmpty());
    // Without the document object the port list is empty without a message.
    rio.WSDLLocation.clear();
    // Now both the location and the document object are gone. The port list ends quietly at the
    // missing object, while the service list still reports the location, so the two editors do not
    // check in the same order.
    rio.WSDLItemsObj.reset();
    EXPECT_TRUE(values(port).isEmpty());
    EXPECT_EQ(message(service), SNoWSDLLocation);
}

// The same editor serves as a dialog button or as a drop-down, depending on whether the history
// file has entries. The case begins without the file and writes it later.
TEST_F(SOAPRegTest, TheLocationOffersTheImportersHistoryElseTheOpenDialog)
{
    THTTPRIO rio(&root);
    const IPtr<IProperty> location = rows(&rio)[QStringLiteral("WSDLLocation")];
    ASSERT_TRUE(location);
    // No history exists yet, so the editor offers the dialog and no list.
    EXPECT_EQ(location->GetAttributes(), (TPropertyAttributes{paDialog, paRevertable, TPropertyAttribute(10)}));
    const QString chosen = bin.filePath(QStringLiteral("Chosen.wsdl"));
    // The answer is queued beforehand. Edit takes it from the script, so no dialog waits for a
    // user.
    kx::DialogScript::pushText(chosen);
    location->Edit();
    EXPECT_EQ(rio.WSDLLocation, chosen);
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Exactly one dialog was asked for, so the accepted file brought up no message. The check also
    // has to hold before asked[0] is read.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[0].filter, QStringLiteral("WSDL files (*.wsdl)|*.wsdl|XML files (*.xml)|*.xml"));
    // A file in a folder that does not exist is refused with a message.
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(bin.filePath(QStringLiteral("no-such-folder/Other.wsdl")));
    location->Edit();
    // The refused path is not stored, and the earlier choice stays.
    EXPECT_EQ(rio.WSDLLocation, chosen);
    const QList<kx::DialogRecord> refused = kx::DialogScript::asked();
    // Counts from the clearing above: the open dialog first, then the message about the folder.
    ASSERT_EQ(refused.size(), 2);
    // The second dialog started from the location already set.
    EXPECT_EQ(refused[0].value, chosen);
    EXPECT_EQ(refused[1].kind, kx::DialogKind::Message);
    EXPECT_TRUE(refused[1].text.contains(QStringLiteral("no-such-folder"))) << refused[1].text.toStdString();

    // Lies in the folder that KPX_BIN_DIR names, which is where the editor looks for it.
    TMemIniFile ini(bin.filePath(QStringLiteral("WSDLImp.ini")));
    ini.WriteString(QStringLiteral("InputFiles"), QStringLiteral("0"), QStringLiteral("http://h.example/a.wsdl"));
    ini.WriteString(QStringLiteral("InputFiles"), QStringLiteral("1"), QStringLiteral("/home/u/b.wsdl"));
    // The entries are held in memory until this call writes them to the file that the editor
    // reads.
    ini.UpdateFile();
    // The same editor object now answers with a list in place of the dialog, so the history is
    // looked up at each call and not kept from the first.
    EXPECT_EQ(location->GetAttributes(), (TPropertyAttributes{paValueList, paRevertable, TPropertyAttribute(10)}));
    // The values are offered in the order of their numbered keys, and the keys themselves do not
    // appear.
    EXPECT_EQ(values(location),
              (QStringList{QStringLiteral("http://h.example/a.wsdl"), QStringLiteral("/home/u/b.wsdl")}));
}

// Makes a real certificate in the temporary store and follows it from the dialog into the
// component's fields, for both kinds of certificate object.
TEST_F(SOAPRegTest, TheClientCertificateIsChosenFromTheStore)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed: no certificate can be made for the store";
    QProcess make;
    // With -x509 the certificate is signed by itself, so its issuer equals its subject, as the
    // checks below expect. With -nodes the key has no passphrase and the program does not stop to
    // ask for one.
    make.start(openssl,
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), store.filePath(QStringLiteral("key.out")),
                QStringLiteral("-out"), store.filePath(QStringLiteral("client.pem")), QStringLiteral("-days"),
                QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/O=Kestrix Tests/CN=Test Client"),
                QStringLiteral("-set_serial"), QStringLiteral("4660")});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    THTTPReqResp node(&root);
    // The second argument makes a node whose certificate object is not a TClientCertEx, as the
    // last check confirms.
    THTTPReqResp plainNode(&root, false);
    const IPtr<IProperty> cert = rows(&node)[QStringLiteral("ClientCertificate")];
    ASSERT_TRUE(cert);
    const TPropertyAttributes a = cert->GetAttributes();
    EXPECT_TRUE(a.contains(paDialog) && a.contains(paReadOnly) && a.contains(paValueEditable));

    // Cancelled: nothing changes.
    kx::DialogScript::push(mrCancel);
    cert->Edit();
    EXPECT_TRUE(node.ClientCertificate->Subject.isEmpty());

    kx::DialogAnswer pick;
    // Runs on the form while Edit has it open and picks the row a user would click. An ASSERT in
    // here leaves only this function, not the case.
    pick.onForm = [](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("Certificates"));
        ASSERT_TRUE(list);
        // The key file lies in the same folder but is not listed; only client.pem counts as a
        // certificate.
        ASSERT_EQ(list->count(), 1);
        list->setCurrentRow(0);
    };
    kx::DialogScript::push(pick);
    cert->Edit();
    // The last record, because the cancelled dialog is in the list as well.
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Vantrel SOAP"));
    // The subject given to openssl has an O and a CN part. Subject and Issuer take the CN, and
    // FriendlyName takes the O.
    EXPECT_EQ(node.ClientCertificate->Subject, QStringLiteral("Test Client"));
    EXPECT_EQ(node.ClientCertificate->Issuer, QStringLiteral("Test Client"));
    EXPECT_EQ(node.ClientCertificate->FriendlyName, QStringLiteral("Kestrix Tests"));
    auto* ex = dynamic_cast<TClientCertEx*>(node.ClientCertificate);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->CertName, QStringLiteral("Test Client"));
    // Checked only for being filled in, so the case does not depend on how the number is written
    // as text.
    EXPECT_FALSE(ex->SerialNum.isEmpty());

    // The plain kind keeps only the three texts.
    kx::DialogScript::push(pick);
    rows(&plainNode)[QStringLiteral("ClientCertificate")]->Edit();
    EXPECT_EQ(plainNode.ClientCertificate->Subject, QStringLiteral("Test Client"));
    EXPECT_FALSE(dynamic_cast<TClientCertEx*>(plainNode.ClientCertificate));
}

} // namespace
