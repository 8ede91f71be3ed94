// The connection's modify dialog over the registry files: the page per
// driver, edits written to the properties, password echo, the URL path's
// protocols, OK writing the node's properties, and the advanced dialog.
#include "dbviewquilldriver/ModifyConnectionAdvancedForm.h"
#include "dbviewquilldriver/ModifyConnectionForm.h"

#include "QuillTestSupport.h"

#include "kxtest/Ports.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTableWidget>

namespace {

using ModifyConnectionForm::TModifyForm;

class QuillModifyFormTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        kx::DialogScript::clear();
        TRegistryFile connections(dir_.filePath("connections.vvreg"));
        connections.Load();
        TRegistrySection& remote = connections.Ensure("Remote");
        remote.SetValue("DriverName", "RezaVeza");
        remote.SetValue("HostName", "srv");
        remote.SetValue("CommunicationProtocol", "tcp/ip");
        remote.SetValue("DSAuthenticationPassword", "pw");
        TRegistrySection& ora = connections.Ensure("Ora");
        ora.SetValue("DriverName", "Oracle");
        ora.SetValue("Database", "orcl");
        connections.Save();
        VeVizerivIntImpl::ReleaseConnectionAdmin();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        SqliteHomeTest::TearDown();
    }
    // Waits in the wait dialog until the worker's result arrived (the
    // bound only ends a hang).
    static kx::DialogAnswer untilFinished()
    {
        return kx::DialogAnswer{.result = mrCancel, .onForm = [](QWidget* w) {
                                    const QDeadlineTimer bound(60000);
                                    while (!w->property("finished").toBool() && !bound.hasExpired())
                                        QApplication::processEvents(QEventLoop::AllEvents, 50);
                                }};
    }
    // The messages shown after the wait dialog.
    static QStringList messages()
    {
        QStringList texts;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.kind == kx::DialogKind::Message) texts << r.text;
        return texts;
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

// An ordinary driver: the RUD page with its host line; edits are written
// at once (an empty text removes the line); OK writes the node.
TEST_F(QuillModifyFormTest, TheRUDPageWritesTheNode)
{
    TModifyForm form;
    form.ShowProperties(conn_);
    EXPECT_EQ(form.windowTitle(), "Modify Connection: Frames (Sqlite)");
    EXPECT_FALSE(form.PanelDS->isVisibleTo(&form));
    EXPECT_TRUE(form.PanelRUD->isVisibleTo(&form));
    EXPECT_TRUE(form.PanelDBHost->isVisibleTo(&form));
    EXPECT_EQ(form.EditDB->text(), file_);
    EXPECT_EQ(form.EditDBPassword->echoMode(), QLineEdit::Password);
    form.CheckBoxHideDBPassword->setChecked(false);
    EXPECT_EQ(form.EditDBPassword->echoMode(), QLineEdit::Normal);

    type(form.EditDBUser, "ann");
    type(form.EditDBPassword, "secret");
    type(form.EditDBUser, "");
    EXPECT_EQ(form.Properties().IndexOfName("User_Name"), -1);
    EXPECT_EQ(form.Properties().Values("Password"), "secret");
    form.ButtonOKClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(conn_->GetConnectionProperties().contains("Password=secret"));
    EXPECT_TRUE(conn_->GetConnectionProperties().contains("Database=" + file_));
}

// Cancel writes nothing.
TEST_F(QuillModifyFormTest, CancelWritesNothing)
{
    TModifyForm form;
    form.ShowProperties(conn_);
    type(form.EditDB, "elsewhere");
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_TRUE(conn_->GetConnectionProperties().contains("Database=" + file_));
}

// A client-configured engine has no host line and a smaller dialog; a
// RezaVeza server shows only its own page; the URL path takes text only
// for http and https.
TEST_F(QuillModifyFormTest, PagesPerDriver)
{
    TModifyForm sqlite;
    sqlite.ShowProperties(conn_);
    quilltest::RegisteredDriver oracle("Oracle", "Oracle");
    TModifyForm ora;
    ora.ShowProperties(oracle.node.GetConnectionObject("Ora"));
    EXPECT_TRUE(ora.PanelRUD->isVisibleTo(&ora));
    EXPECT_FALSE(ora.PanelDBHost->isVisibleTo(&ora));
    EXPECT_EQ(ora.EditDB->text(), "orcl");
    EXPECT_LT(ora.height(), sqlite.height());

    quilltest::RegisteredDriver reza("RezaVeza", "RezaVeza");
    TModifyForm remote;
    remote.ShowProperties(reza.node.GetConnectionObject("Remote"));
    EXPECT_TRUE(remote.PanelDS->isVisibleTo(&remote));
    EXPECT_FALSE(remote.PanelRUD->isVisibleTo(&remote));
    EXPECT_EQ(remote.EditHost->text(), "srv");
    EXPECT_EQ(remote.EditDSPassword->text(), "pw");
    EXPECT_EQ(remote.EditDSPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(remote.EditURLPath->isEnabled());
    for (const char* protocol : {"http", "HTTPS"}) {
        remote.ComboBoxProtocol->setEditText(protocol);
        EXPECT_TRUE(remote.EditURLPath->isEnabled()) << protocol;
    }
    remote.ComboBoxProtocol->setEditText("tcp/ip");
    EXPECT_FALSE(remote.EditURLPath->isEnabled());
    remote.ComboBoxProtocol->setEditText("http");
    EXPECT_EQ(remote.Properties().Values("CommunicationProtocol"), "http");
}

// Advanced: the password masked while hidden; what it hands back fills
// the page again; its Cancel changes nothing.
TEST_F(QuillModifyFormTest, AdvancedEditsTheProperties)
{
    TModifyForm form;
    form.ShowProperties(conn_);
    type(form.EditDBPassword, "secret");
    QString seen;
    kx::DialogScript::push(
        kx::DialogAnswer{.onForm =
                             [&](QWidget* w) {
                                 auto* adv = static_cast<ModifyConnectionAdvancedForm::TModifyAdvancedForm*>(w);
                                 seen = adv->ConnectionString();
                                 adv->UpdateProperty("Database", "other.db");
                             },
                         .press = {"ButtonOK"}});
    form.ButtonAdvancedClick();
    EXPECT_TRUE(seen.contains("Password=******"));
    EXPECT_FALSE(seen.contains("secret"));
    EXPECT_EQ(form.EditDB->text(), "other.db");
    EXPECT_EQ(form.Properties().Values("Password"), "secret");

    form.CheckBoxHideDBPassword->setChecked(false);
    kx::DialogScript::push(kx::DialogAnswer{.result = mrCancel, .onForm = [&](QWidget* w) {
                                                auto* adv =
                                                    static_cast<ModifyConnectionAdvancedForm::TModifyAdvancedForm*>(w);
                                                seen = adv->ConnectionString();
                                                adv->UpdateProperty("Database", "third.db");
                                            }});
    form.ButtonAdvancedClick();
    EXPECT_TRUE(seen.contains("Password=secret"));
    EXPECT_EQ(form.EditDB->text(), "other.db");
}

// The test: success on a live database, the driver's message on a port
// that refuses, nothing after Abort (also when the worker ends later); the
// properties stay as they were.
TEST_F(QuillModifyFormTest, TestConnectionReportsOrAborts)
{
    TModifyForm form;
    form.ShowProperties(conn_);
    kx::DialogScript::push(untilFinished());
    form.ButtonTestClick();
    EXPECT_EQ(messages(), QStringList({"Test connection succeeded"}));

    kxtest::RefusingPort refusing;
    form.ShowProperties(conn_);
    form.UpdateControlProperties(false);
    const TStringList before = [&] {
        TStringList copy;
        copy.AddStrings(form.Properties());
        return copy;
    }();
    TRegistryFile connections(dir_.filePath("connections.vvreg"));
    connections.Load();
    TRegistrySection& maria = connections.Ensure("Closed");
    maria.SetValue("DriverName", "MySQL");
    maria.SetValue("HostName", "127.0.0.1");
    maria.SetValue("Port", QString::number(refusing.port()));
    maria.SetValue("Password", "never-shown");
    connections.Save();
    VeVizerivIntImpl::ReleaseConnectionAdmin();
    quilltest::RegisteredDriver mysql("MySQL", "MariaDB");
    TModifyForm closed;
    closed.ShowProperties(mysql.node.GetConnectionObject("Closed"));
    kx::DialogScript::clearAsked();
    kx::DialogScript::push(untilFinished());
    closed.ButtonTestClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Failed: \"")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].endsWith("\""));
    EXPECT_FALSE(messages()[0].contains("never-shown"));
    EXPECT_EQ(closed.Properties().Values("Port"), QString::number(refusing.port()));
    EXPECT_EQ(form.Properties().Text(), before.Text());

    // Abort: nothing shown, not even when the worker ends afterwards.
    kx::DialogScript::clearAsked();
    kx::DialogScript::push(kx::DialogAnswer{.result = mrAbort});
    closed.ButtonTestClick();
    const QDeadlineTimer bound(60000);
    while (closed.TestThread() && !bound.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(closed.TestThread(), nullptr);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
