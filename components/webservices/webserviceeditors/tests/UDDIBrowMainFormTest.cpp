// The UDDI browser window against the loopback registry stub: searching,
// the tree of businesses, services and binding templates, the details, the
// WSDL found for a binding and handed back, the trace, and "UDDIBrow.ini"
// beside the host program.
#include "webserviceeditors/UDDIBrowMainForm.h"

#include "loom/Dialogs.h"
#include "loom/StatusBar.h"
#include "rtl/IniFiles.h"
#include "uddistub/UddiStubProcess.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Drives a real browser window, without a user, against a stub registry and checks what its
// widgets, its trace and its settings file show afterwards. Each test first writes the settings
// file and then builds the form, since the form takes its registry, timeout, row limit and bounds
// from that file when it is constructed. A search goes from the name field through `FindClick` to
// the stub, and the reply comes back as tree nodes; selecting or expanding a node then fills the
// detail fields, the status bar and the import information. Message boxes and modal runs go
// through the global `kx::DialogScript`, which is therefore cleared before and after each test.
const QString kBrowserWeatherKey = QStringLiteral("10000000-0000-0000-0000-0000000000b1");
const QString kBrowserPlainBinding = QStringLiteral("10000000-0000-0000-0000-0000000000d2");

// GoogleTest builds a new fixture object for each test, so each one gets its own stub process and
// its own empty directory. The forms are locals of the test bodies and are destroyed before these
// members, so the directory still exists when a form writes its settings on the way out.
class UDDIBrowMainFormTest : public ::testing::Test {
protected:
    // A failed assertion here keeps GoogleTest from running the test body, so no form is built
    // without a registry to talk to. The variable has to be set before `writeIni` or a form asks
    // for the settings file.
    void SetUp() override
    {
        ASSERT_TRUE(stub.ready());
        ASSERT_TRUE(dir.isValid());
        qputenv("KPX_BIN_DIR", dir.path().toUtf8());
        kx::DialogScript::clear();
    }
    void TearDown() override { kx::DialogScript::clear(); }

    // "UDDIBrow.ini" naming the stub, and more lines when given.
    void writeIni(const QString& more = QString())
    {
        TMemIniFile ini(UDDIBrowIniFileName());
        // `more` lands inside [Settings], so a bare "Timeout=7000" belongs to that section, while
        // text that goes on with "[Wizard State]" opens another one; [Registries] follows in
        // either case. Both values go into one `arg` call, so a percent sequence inside `more` is
        // not replaced in its turn.
        ini.SetText(QStringLiteral("[Settings]\nLastRegistry=Stub\n%1\n[Registries]\nStub=%2\n").arg(more, stub.url()));
        ini.UpdateFile();
    }
    // Looks at direct children only and compares the whole caption, so "Kestrix Weather" does not
    // pick "Kestrix Weather Archive". The result is null when nothing fits, and callers that go on
    // to use the node assert on it first or dereference it at once.
    static QTreeWidgetItem* child(QTreeWidgetItem* node, const QString& caption)
    {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == caption) return node->child(i);
        return nullptr;
    }
    // Calls the click handler directly, so the tree is filled when this returns. The button check
    // comes after the name is set, because an empty name or an invalid registry URL keeps it
    // disabled. A failed assertion leaves just this helper; the calling test carries on.
    static void find(TUDDIBrowMainForm& form, const QString& name)
    {
        form.Name->setText(name);
        ASSERT_TRUE(form.FindBtn->isEnabled());
        form.FindClick();
    }

    UddiStubProcess stub;
    QTemporaryDir dir;
};

TEST_F(UDDIBrowMainFormTest, SearchesShowBusinessesServicesAndBindingTemplates)
{
    writeIni();
    TUDDIBrowMainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("UDDI Browser"));
    // The settings name the registry "Stub", so seeing the URL here shows that the name was
    // resolved. Panel 0 is used for the truncation note and panel 2 for the key or WSDL of the
    // selected node.
    EXPECT_EQ(form.StatusBar->Panel(1).Text, stub.url());
    EXPECT_FALSE(form.FindBtn->isEnabled()); // no name yet
    EXPECT_FALSE(form.ImportBtn->isEnabled());

    // The search text is in lower case and the settings tick neither match box, so the three hits
    // also show that case and the rest of the name do not matter by default.
    find(form, QStringLiteral("kestrix"));
    ASSERT_EQ(form.BusSer->topLevelItemCount(), 1);
    QTreeWidgetItem* root = form.BusSer->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("(3 Entries)"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(form.StatusBar->Panel(0).Text, QString());
    // The first business is selected with its details.
    ASSERT_EQ(form.BusSer->currentItem(), root->child(0));
    EXPECT_EQ(form.SelNodeType, TUDDIBrowMainForm::ntBusiness);
    QTreeWidgetItem* weather = child(root, QStringLiteral("Kestrix Weather"));
    ASSERT_TRUE(weather);
    form.BusSer->setCurrentItem(weather);
    EXPECT_EQ(form.StatusBar->Panel(2).Text, QStringLiteral("BusinessKey: ") + kBrowserWeatherKey);
    EXPECT_EQ(form.NameEdit->text(), QStringLiteral("Kestrix Weather"));
    EXPECT_EQ(form.KeyLabel->text(), QStringLiteral("Business Key:"));
    EXPECT_EQ(form.KeyEdit->text(), kBrowserWeatherKey);
    EXPECT_EQ(form.AuthNameEdit->text(), QStringLiteral("Weather Admin"));
    EXPECT_EQ(form.Description->toPlainText(), QStringLiteral("Weather services"));
    // A child marker only for a business that lists services.
    EXPECT_EQ(weather->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(child(root, QStringLiteral("Kestrix Weather Archive"))->childIndicatorPolicy(),
              QTreeWidgetItem::ShowIndicator);

    // Expand first, then look up: the services are expected below the business once it has been
    // opened, and the binding templates below the service likewise.
    weather->setExpanded(true);
    QTreeWidgetItem* forecast = child(weather, QStringLiteral("Forecast"));
    ASSERT_TRUE(forecast);
    ASSERT_TRUE(child(weather, QStringLiteral("Alerts")));
    EXPECT_TRUE(form.IsServiceNode(forecast));
    form.BusSer->setCurrentItem(forecast);
    EXPECT_EQ(form.StatusBar->Panel(2).Text, QStringLiteral("ServiceKey: 10000000-0000-0000-0000-0000000000c1"));
    EXPECT_EQ(form.KeyLabel->text(), QStringLiteral("Service Key:"));
    // The detail fields are shared by the node types and relabelled for each. For a service the
    // authorized name field carries the key of the owning business, and for a binding the name
    // field carries the access point.
    EXPECT_EQ(form.AuthNameLabel->text(), QStringLiteral("Business Key:"));
    EXPECT_EQ(form.AuthNameEdit->text(), kBrowserWeatherKey);

    // Binding templates by description, or by key when it has none.
    forecast->setExpanded(true);
    ASSERT_EQ(forecast->childCount(), 2);
    QTreeWidgetItem* wsdlBinding = child(forecast, QStringLiteral("Forecast over SOAP"));
    QTreeWidgetItem* plainBinding = child(forecast, kBrowserPlainBinding);
    ASSERT_TRUE(wsdlBinding && plainBinding);
    EXPECT_TRUE(form.IsBindingNode(wsdlBinding));

    form.BusSer->setCurrentItem(wsdlBinding);
    const QString wsdl = stub.base() + QStringLiteral("/forecast.wsdl");
    EXPECT_EQ(form.StatusBar->Panel(2).Text, QStringLiteral("wsdl: ") + wsdl);
    EXPECT_TRUE(form.ImportBtn->isEnabled());
    EXPECT_EQ(form.ImportBtn->toolTip(), QStringLiteral("Import WSDL at (%1)").arg(wsdl));
    EXPECT_EQ(form.NameLabel->text(), QStringLiteral("Access Point:"));
    EXPECT_EQ(form.NameEdit->text(), stub.base() + QStringLiteral("/forecast"));
    // The import information is complete as soon as the binding is selected, before Import is
    // pressed: the endpoint is the template's access point and the operator is the URL of the
    // registry that was searched.
    EXPECT_EQ(form.ImportBindingInfo()->GetWSDLLocation(), wsdl);
    EXPECT_EQ(form.ImportBindingInfo()->GetSOAPEndpoint(), stub.base() + QStringLiteral("/forecast"));
    EXPECT_EQ(form.ImportBindingInfo()->GetUDDIOperator(), stub.url());
    EXPECT_EQ(form.ImportBindingInfo()->GetBindingKey(), QStringLiteral("10000000-0000-0000-0000-0000000000d1"));

    // No "wsdlSpec" tModel: no import, the binding key in the status bar.
    form.BusSer->setCurrentItem(plainBinding);
    EXPECT_FALSE(form.ImportBtn->isEnabled());
    EXPECT_TRUE(form.ImportBtn->toolTip().isEmpty());
    EXPECT_EQ(form.StatusBar->Panel(2).Text, QStringLiteral("BindingKey: ") + kBrowserPlainBinding);

    // The plain binding has disabled the button, and `click()` does nothing on a disabled button,
    // so the WSDL binding must be selected again first. The window is not running modally here;
    // the result is read straight from the form.
    form.BusSer->setCurrentItem(wsdlBinding);
    form.ImportBtn->click();
    EXPECT_TRUE(form.WSDLFound());
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(UDDIBrowMainFormTest, NoHitsTruncationFaultsAndRegistryURLs)
{
    writeIni();
    TUDDIBrowMainForm form;
    find(form, QStringLiteral("Nobody"));
    // An empty result still gets its root node with the count, but there is no first business to
    // select, so nothing is current.
    ASSERT_EQ(form.BusSer->topLevelItemCount(), 1);
    EXPECT_EQ(form.BusSer->topLevelItem(0)->text(0), QStringLiteral("(0 Entries)"));
    EXPECT_EQ(form.BusSer->currentItem(), nullptr);

    // The row limit must be set before the search, as it goes out with the request. With 10 rows
    // the stub has more matches than it may return, which gives ten entries and the truncation
    // note.
    form.Rows->setCurrentText(QStringLiteral("10"));
    find(form, QStringLiteral("Paging"));
    EXPECT_EQ(form.StatusBar->Panel(0).Text, QStringLiteral("Truncated"));
    EXPECT_EQ(form.BusSer->topLevelItem(0)->text(0), QStringLiteral("(10 Entries)"));

    // A fault and a reply that is no XML: a message, the window stays.
    for (const char* name : {"Fault now", "Garbage now"}) {
        // Forgets the message of the previous round, so the count of one below belongs to this
        // search alone.
        kx::DialogScript::clearAsked();
        find(form, QString::fromLatin1(name));
        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1) << name;
        EXPECT_EQ(asked[0].type, mtError) << name;
        EXPECT_FALSE(asked[0].text.isEmpty()) << name;
    }

    // A name of the list is resolved, a typed URL used as it stands, and
    // anything else leaves searches impossible.
    form.RegistryURL->setCurrentText(stub.url() + QStringLiteral("?typed"));
    EXPECT_TRUE(form.HasValidURL());
    EXPECT_EQ(form.Service().URL, stub.url() + QStringLiteral("?typed"));
    form.RegistryURL->setCurrentText(QStringLiteral("not a registry"));
    EXPECT_FALSE(form.HasValidURL());
    EXPECT_EQ(form.StatusBar->Panel(1).Text, QStringLiteral("*** Invalid Registry URL ***"));
    EXPECT_FALSE(form.FindBtn->isEnabled());
    form.RegistryURL->setCurrentText(QStringLiteral("Stub"));
    EXPECT_EQ(form.Service().URL, stub.url());
    // No name is entered again: the field still holds "Garbage now" from the loop above, so a
    // valid URL is enough to enable the button.
    EXPECT_TRUE(form.FindBtn->isEnabled());
}

TEST_F(UDDIBrowMainFormTest, TheTraceKeepsTheExchangedRequests)
{
    writeIni(QStringLiteral("XMLTraceSize=2"));
    TUDDIBrowMainForm form;
    EXPECT_EQ(form.UpDownLabel->text(), QStringLiteral("(0 of 0)"));
    EXPECT_FALSE(form.XMLUpDownChangingEx(false));
    // The business found is selected at once and its details are fetched, so one search makes two
    // exchanges and fills both slots of the trace. The argument of `XMLUpDownChangingEx` is true
    // for a newer entry and false for an older one, and the result tells whether there was one to
    // move to.
    find(form, QStringLiteral("Kestrix Weather Archive")); // find_business, then get_businessDetail
    EXPECT_EQ(form.UpDownLabel->text(), QStringLiteral("(2 of 2)"));
    EXPECT_TRUE(form.RequestMemo->toPlainText().contains(QStringLiteral("get_businessDetail")));
    EXPECT_TRUE(form.ResponseMemo->toPlainText().contains(QStringLiteral("businessDetail")));
    EXPECT_FALSE(form.XMLUpDownChangingEx(true)); // the newest is shown
    EXPECT_TRUE(form.XMLUpDownChangingEx(false));
    EXPECT_EQ(form.UpDownLabel->text(), QStringLiteral("(1 of 2)"));
    EXPECT_TRUE(form.RequestMemo->toPlainText().contains(QStringLiteral("find_business")));
    EXPECT_FALSE(form.XMLUpDownChangingEx(false)); // the oldest
}

TEST_F(UDDIBrowMainFormTest, WithTracesOnTheResponseNamesMissingMembersAndUnhandledNodes)
{
    // Both settings run through the same checks, and comparing with `on` demands the extra lines
    // when traces are on and their absence when they are off.
    for (const bool on : {false, true}) {
        writeIni(on ? QStringLiteral("DebugTraces=TRUE") : QString());
        TUDDIBrowMainForm form;
        EXPECT_EQ(form.DebugTraces(), on);
        find(form, QStringLiteral("Kestrix Weather Archive")); // find_business, then get_businessDetail
        const QString response = form.Trace.DisplayedResponse();
        ASSERT_TRUE(response.contains(QStringLiteral("businessDetail"))) << response.toStdString();
        // The business entity carries no contacts and the stub's own "lastAudit".
        EXPECT_EQ(response.contains(QStringLiteral("Missing  : businessEntity.contacts\r\n")), on)
            << response.toStdString();
        const qsizetype at = response.indexOf(QStringLiteral("Unhandled: lastAudit:\r\n"));
        EXPECT_EQ(at >= 0, on) << response.toStdString();
        if (on) {
            // The node's XML follows, indented, and the memo shows it all.
            static const QRegularExpression indented(QStringLiteral("\n    <(\\w+:)?by>Archive Admin</(\\w+:)?by>\n"));
            // Searching from the heading on keeps the same element in the reply itself from
            // satisfying the match. The optional prefix allows for the node being written with or
            // without a namespace prefix.
            EXPECT_TRUE(indented.match(response.mid(at)).hasMatch()) << response.toStdString();
            // The line ends are left out of these two checks because the text widget gives back
            // plain line feeds, while the trace keeps "\r\n".
            EXPECT_TRUE(form.ResponseMemo->toPlainText().contains(QStringLiteral("Unhandled: lastAudit:")));
            EXPECT_TRUE(
                form.ResponseMemo->toPlainText().contains(QStringLiteral("Missing  : businessEntity.contacts")));
        }
        // The older request's response holds its own lines only.
        ASSERT_TRUE(form.XMLUpDownChangingEx(false));
        EXPECT_FALSE(form.Trace.DisplayedResponse().contains(QStringLiteral("lastAudit")));
        EXPECT_EQ(form.Trace.DisplayedResponse().contains(QStringLiteral("Missing  : businessList.truncated\r\n")), on);
    }
}

TEST_F(UDDIBrowMainFormTest, SettingsAreReadAtStartAndWrittenAtClose)
{
    writeIni(
        QStringLiteral("Timeout=7000\n[Wizard State]\nMaxRows=33\nExactMatch=True\nFormWidth=500\nFormHeight=400"));
    {
        // The inner block ends the form's life before the file is read again. Nothing here closes
        // the window, so its destruction has to write the settings.
        TUDDIBrowMainForm form;
        EXPECT_EQ(form.Rows->currentText(), QStringLiteral("20")); // not a choice: the default
        EXPECT_TRUE(form.ExactMatch->isChecked());
        EXPECT_FALSE(form.CaseSensitive->isChecked());
        EXPECT_EQ(form.Service().ConnectTimeout, 7000);
        EXPECT_EQ(form.Service().ReceiveTimeout, 7000);
        EXPECT_EQ(form.width(), 500);
        EXPECT_FALSE(form.DebugTraces());
        form.Rows->setCurrentText(QStringLiteral("250"));
        form.CaseSensitive->setChecked(true);
    }
    const TMemIniFile ini(UDDIBrowIniFileName());
    // The default passed is empty, so a key that was not written fails the comparison instead of
    // being covered by the expected value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Wizard State"), QStringLiteral("MaxRows"), {}), QStringLiteral("250"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Wizard State"), QStringLiteral("CaseSensitive"), {}),
              QStringLiteral("true"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("LastRegistry"), {}), QStringLiteral("Stub"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Timeout"), {}), QStringLiteral("7000"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Registries"), QStringLiteral("Stub"), {}), stub.url());
    // The built-in registries are offered and kept.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Registries"), QStringLiteral("XMethods")));

    // A damaged file: the defaults, the first registry selected.
    TMemIniFile damaged(UDDIBrowIniFileName());
    damaged.SetText(QStringLiteral("[Wizard State\nMaxRows=x\n\x01\x02[Settings]XMLTraceSize=-3\n"));
    damaged.UpdateFile();
    TUDDIBrowMainForm form;
    EXPECT_EQ(form.Rows->currentText(), QStringLiteral("20"));
    // The section header in the damaged text does not stand alone on its line, so the -3 is not
    // taken as a setting. Had it been read, the trace would have ended up with one slot and not
    // the default 15.
    EXPECT_EQ(form.Trace.Size(), 15);
    EXPECT_EQ(form.RegistryURL->currentText(), QStringLiteral("XMethods"));
}

// However low the stored bounds, "&Find" stays inside the window with 8
// pixels below it; the detail fields take the panel's width less 8 and the
// description grows with the window.
TEST_F(UDDIBrowMainFormTest, FindStaysVisibleAndTheDetailsStretch)
{
    writeIni(QStringLiteral("[Wizard State]\nFormWidth=500\nFormHeight=100"));
    TUDDIBrowMainForm form;
    // Gives the first row below the button in window coordinates. A button at 300 that is 25 high
    // gives 325, so with the margin the window must be at least 333 high.
    const auto findBottom = [&] { return form.FindBtn->mapTo(&form, QPoint(0, form.FindBtn->height())).y(); };
    EXPECT_GE(form.height(), form.minimumHeight());
    // Qt holds back the resize and layout of a hidden window, so it must be shown before positions
    // are measured. `activate()` then applies the layout at once, since no event loop runs here to
    // do it.
    form.show();
    form.resize(form.width(), form.minimumHeight());
    form.layout()->activate();
    EXPECT_EQ(form.height(), form.minimumHeight());
    EXPECT_LE(findBottom() + 8, form.height());
    // Keeps the check above from being met by a button squeezed below its natural height.
    EXPECT_GE(form.FindBtn->height(), form.FindBtn->sizeHint().height());

    auto* details = form.findChild<QWidget*>(QStringLiteral("DetailsPanel"));
    ASSERT_TRUE(details);
    QList<int> heights;
    for (const QSize size : {QSize(700, 500), QSize(1100, 800)}) {
        form.resize(size);
        form.layout()->activate();
        // The panel's own layout comes second, because its width is settled by the window's
        // layout.
        details->layout()->activate();
        for (QWidget* field :
             std::initializer_list<QWidget*>{form.NameEdit, form.KeyEdit, form.AuthNameEdit, form.Description})
            EXPECT_EQ(field->width(), details->width() - 8) << field->objectName().toStdString();
        heights << form.Description->height();
    }
    // The splitter shares 300 more pixels between the tree and the details.
    EXPECT_GT(heights[1], heights[0] + 100) << heights[0] << " " << heights[1];
    form.hide();
}

TEST_F(UDDIBrowMainFormTest, TheOpenerReadsTheImportInformationAfterTheModalRun)
{
    writeIni();
    TUDDIBrowMainForm form;
    kx::DialogAnswer answer;
    // The scripted result is mrCancel, so the mrOk expected below has to come from the Import
    // button.
    answer.result = mrCancel;
    answer.onForm = [](QWidget* w) {
        auto* f = static_cast<TUDDIBrowMainForm*>(w);
        find(*f, QStringLiteral("Kestrix Weather"));
        // The first hit has to be the business that offers "Alerts"; if another came first, the
        // assertion below ends the lambda, though not the test itself.
        QTreeWidgetItem* weather = f->BusSer->topLevelItem(0)->child(0);
        weather->setExpanded(true);
        QTreeWidgetItem* alerts = child(weather, QStringLiteral("Alerts"));
        ASSERT_TRUE(alerts);
        alerts->setExpanded(true);
        ASSERT_EQ(alerts->childCount(), 1);
        f->BusSer->setCurrentItem(alerts->child(0));
    };
    answer.press = {QStringLiteral("ImportBtn")};
    // The answer must be queued before `ShowModalForm`, which does not return until the scripted
    // run is over. The form outlives that run, so the opener can still read the import information
    // from it.
    kx::DialogScript::push(answer);
    EXPECT_EQ(ShowModalForm(&form, TUDDIBrowMainForm::HelpContext), mrOk);
    EXPECT_TRUE(form.WSDLFound());
    EXPECT_EQ(form.ImportBindingInfo()->GetWSDLLocation(), stub.base() + QStringLiteral("/alerts.wsdl"));
}

} // namespace
