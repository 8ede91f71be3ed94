// A connection node selected into the Object Inspector: its published
// properties, its parameters as rows below "Properties" (edited in the
// connection's registry entry), and the two password parameters shown
// masked and never written to the log.
#include "dbviewquilldriver/NodeInspector.h"
#include "dbviewquilldriver/RUDExplorerNodes.h"

#include "QuillTestSupport.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {

using NodeInspector::IsSecretParameter;

const QString kPassword = QStringLiteral("pw-7Qx!s3cret");
const QString kDSPassword = QStringLiteral("ds-9Kz!s3cret");

QStringList gLog;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gLog << text; }

class QuillNodeInspectorTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        QStringList params = conn_->GetConnectionProperties();
        params << u"Password="_s + kPassword << u"DSAuthenticationPassword="_s + kDSPassword;
        conn_->SetConnectionProperties(params);
        // The plug-in's registration, as the host runs it after loading:
        // the value-list editor of "Properties" comes with it.
        service_ = new quilltest::RecordingExplorerService;
        extension_ = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service_)));
        RUDExplorerNodes::Register();
        gLog.clear();
        previous_ = qInstallMessageHandler(captureMessage);
        insp_->ClearHistory();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        insp_->SetSelection(nullptr);
        insp_->ClearHistory();
        RUDExplorerNodes::finalization();
        extension_.reset();
        SqliteHomeTest::TearDown();
    }
    // Selects the node object the way the explorer hands it over.
    void select(QObject* node)
    {
        auto* persistent = dynamic_cast<TPersistent*>(node);
        ASSERT_NE(persistent, nullptr);
        const auto service = Supports<IOTAInspectorSelectionService>(KestrixIDEServices());
        ASSERT_TRUE(service);
        service->SelectPersistents({persistent});
        rows_.SetSelection(insp_->GetSelection());
    }
    QString value(const QString& path)
    {
        const int i = rows_.Find(path);
        return i >= 0 ? rows_.Value(i) : u"<no row %1>"_s.arg(path);
    }
    QString stored(const QString& name)
    {
        return static_cast<VeVizerivObjects::TConnectionProperties*>(conn_->PropertiesObject())->Values(name);
    }
    // Every row's value, "path=value".
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < rows_.Count(); ++i) out << rows_.At(i).Path + u'=' + rows_.Value(i);
        return out;
    }

    IPtr<IOTAPropInspServices> insp_ = kx::PropInspServices();
    TInspectorRows rows_;
    QtMessageHandler previous_ = nullptr;
    quilltest::RecordingExplorerService* service_ = nullptr;
    kx::ExtensionHandle extension_;
};

TEST(QuillNodeInspector, SecretParameters)
{
    const struct {
        const char* name;
        bool secret;
    } cases[] = {{"Password", true},
                 {"password", true},
                 {" PASSWORD ", true},
                 {"DSAuthenticationPassword", true},
                 {"dsauthenticationpassword", true},
                 {"User_Name", false},
                 {"PasswordHint", false},
                 {"DSAuthenticationUser", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSecretParameter(QString::fromLatin1(c.name)), c.secret) << c.name;
}

TEST_F(QuillNodeInspectorTest, AConnectionShowsItsPublishedPropertiesAndParameters)
{
    select(conn_);
    EXPECT_EQ(value("ConnectionName"), "Frames");
    EXPECT_EQ(value("Connected"), "False");
    EXPECT_EQ(value("Driver"), "(TDriverObject)");
    EXPECT_EQ(value("Properties"), "(TStrings)");
    rows_.Expand(rows_.Find("Driver"));
    EXPECT_EQ(value("Driver.DriverName"), "Sqlite");
    EXPECT_EQ(value("Driver.DisplayName"), "SQLite");

    rows_.Expand(rows_.Find("Properties"));
    EXPECT_EQ(value("Properties.DriverName"), "Sqlite");
    EXPECT_EQ(value("Properties.Database"), file_);

    // Table and driver nodes are persistents with their own properties.
    delete conn_->GetTableNodes();
    select(conn_->GetTableObject("Orders"));
    EXPECT_EQ(value("TableName"), "Orders");
    EXPECT_EQ(value("EntityName"), "Orders");
    select(driver_.get());
    EXPECT_EQ(value("DriverName"), "Sqlite");

    select(conn_);
    rows_.Expand(rows_.Find("Properties"));
    // A row edits the connection's entry.
    rows_.SetValue(rows_.Find("Properties.Database"), dir_.filePath("other.sqlite"));
    EXPECT_EQ(stored("Database"), dir_.filePath("other.sqlite"));
    EXPECT_EQ(value("Properties.Database"), dir_.filePath("other.sqlite"));
}

TEST_F(QuillNodeInspectorTest, PasswordsAreShownMaskedAndNeverLogged)
{
    const QString mask = QString::fromUtf16(NodeInspector::kMaskedValue);
    select(conn_);
    rows_.Expand(rows_.Find("Properties"));
    for (const char* name : {"Properties.Password", "Properties.DSAuthenticationPassword"}) {
        const int row = rows_.Find(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(rows_.Value(row), mask) << name;
        QString edit;
        EXPECT_TRUE(rows_.At(row).Property->GetEditValue(edit));
        EXPECT_EQ(edit, mask) << name;
        // The mask written back (an edit left as it was) keeps the password.
        rows_.SetValue(row, mask);
    }
    EXPECT_EQ(stored("Password"), kPassword);
    EXPECT_EQ(stored("DSAuthenticationPassword"), kDSPassword);

    // A new password is stored and still shown masked.
    rows_.SetValue(rows_.Find("Properties.Password"), "fresh-Pw1");
    EXPECT_EQ(stored("Password"), "fresh-Pw1");
    EXPECT_EQ(value("Properties.Password"), mask);

    // The window over the same selection shows the mask too.
    TObjectInspector window;
    window.Refresh();
    window.Rows().Expand(window.Rows().Find("Properties"));
    const int row = window.Rows().Find("Properties.DSAuthenticationPassword");
    ASSERT_GE(row, 0);
    EXPECT_EQ(window.Rows().Value(row), mask);

    // The capture works: what is logged reaches it.
    qInfo("inspector probe");
    EXPECT_TRUE(gLog.contains("inspector probe"));
    const QString all = shown().join(u'\n');
    EXPECT_FALSE(all.contains(kDSPassword)) << all.toStdString();
    EXPECT_FALSE(all.contains("fresh-Pw1")) << all.toStdString();
    for (const QString& line : gLog) {
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(kDSPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains("fresh-Pw1")) << line.toStdString();
    }
}

} // namespace
