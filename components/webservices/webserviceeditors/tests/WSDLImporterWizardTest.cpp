// The WSDL import wizard driven page by page through the host's wizards:
// the language, location, SOAP-version and options pages, the unit made in
// the project (equal to the writers' golden output), the overwrite of an
// open unit, "WSDLImp.ini", the retry after a failed import and the
// Component menu's command.
#include "webserviceeditors/WSDLImporterWizard.h"

#include "../../../../platform/soap/tests/LoopbackServer.h"
#include "GoldenSupport.h"
#include "webserviceeditors/WSDLCppWriter.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/Ports.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using wstest::expectGolden;
using wstest::kFixtures;

const QString kStockQuote = kFixtures + QStringLiteral("StockQuote.wsdl");

class WSDLImporterWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid() && work.isValid());
        qputenv("KPX_BIN_DIR", bin.path().toUtf8());
        qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
        savedStamp = NoDateStamp;
        NoDateStamp = true;
        Global_WSDLGenFlags = Default_WSDLGenFlags;
        InitPersonalityServices();
        PersonalityServices()->AddPersonality(sOrnithPersonality);
        PersonalityServices()->AddPersonality(sCorvanePersonality);
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::clearCreatedModules();
        kx::closeAllEditors();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
        kx::resetPersonalityServices();
        kx::resetIDEServices();
        Global_WSDLGenFlags = Default_WSDLGenFlags;
        NoDateStamp = savedStamp;
    }

    // A project in the work folder of that personality, active.
    IPtr<IOTAProject> openProject(const QString& personality)
    {
        const IPtr<IOTAProject> project = kx::newProject(work.filePath(QStringLiteral("Client.oproj")));
        dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(personality);
        kx::openProject(project);
        return project;
    }

    // The page shown and its widgets.
    template <class W>
    static W* widget(TSimpleWizardForm* f, const char* name)
    {
        return f->CurrentPage() ? f->CurrentPage()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    static QStringList choices(TSimpleWizardForm* f)
    {
        QStringList r;
        for (QRadioButton* b : f->CurrentPage()->findChildren<QRadioButton*>()) r << b->text();
        return r;
    }
    static void choose(TSimpleWizardForm* f, int index)
    {
        QRadioButton* b = widget<QRadioButton>(f, QStringLiteral("Choice%1").arg(index).toLatin1().constData());
        ASSERT_TRUE(b);
        b->setChecked(true);
    }
    static void typeLocation(TSimpleWizardForm* f, const QString& location)
    {
        auto* combo = widget<QComboBox>(f, "WSDLLocation");
        ASSERT_TRUE(combo);
        combo->setCurrentText(location);
    }

    // Runs the wizard with the person's steps on its form.
    static void script(std::function<void(TSimpleWizardForm*)> steps)
    {
        kx::DialogAnswer a;
        a.result = mrOk;
        a.onForm = [steps = std::move(steps)](QWidget* w) { steps(dynamic_cast<TSimpleWizardForm*>(w)); };
        kx::DialogScript::push(a);
    }
    // Language (when offered) and location, then Next to the end and Finish.
    static void scriptImport(const QString& location, int language = 0)
    {
        script([=](TSimpleWizardForm* f) {
            ASSERT_TRUE(f);
            choose(f, language);
            f->NextClick();
            typeLocation(f, location);
            f->NextClick();
            f->NextClick();
            f->FinishClick();
        });
    }
    static QString ini(const QString& section, const QString& key)
    {
        return TMemIniFile(WSDLImpIniFileName()).ReadString(section, key, QString());
    }

    QTemporaryDir bin, work;
    bool savedStamp = false;
};

TEST_F(WSDLImporterWizardTest, WithoutAProjectThePagesComeInOrderAndTheUnitIsTheWritersOutput)
{
    script([](TSimpleWizardForm* f) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Import WSDL"));
        // Language: both personalities installed, Back off.
        EXPECT_EQ(f->TitleLabel->text(), QStringLiteral("Language"));
        EXPECT_EQ(f->DescriptionLabel->text(),
                  QStringLiteral("Select the language for the WSDL you would like to import."));
        EXPECT_EQ(choices(f), (QStringList{QStringLiteral("&Ornith"), QStringLiteral("&C++")}));
        EXPECT_FALSE(f->BackButton->isEnabled());
        EXPECT_FALSE(f->FinishButton->isEnabled());
        f->NextClick();
        // Location: Back on (the language was asked), Next off while empty.
        EXPECT_EQ(f->TitleLabel->text(), QStringLiteral("WSDL Location"));
        EXPECT_TRUE(f->BackButton->isEnabled());
        EXPECT_FALSE(f->NextButton->isEnabled());
        f->NextClick();
        EXPECT_EQ(f->TitleLabel->text(), QStringLiteral("WSDL Location"));
        typeLocation(f, QStringLiteral("  ") + kStockQuote + QStringLiteral(" "));
        EXPECT_TRUE(f->NextButton->isEnabled());
        f->NextClick();
        EXPECT_EQ(f->TitleLabel->text(), QStringLiteral("SOAP Version"));
        EXPECT_EQ(choices(f),
                  (QStringList{QStringLiteral("&Automatic SOAP versioning. (Recommended)"),
                               QStringLiteral("&Process only WSDL Binding extensions for the SOAP 1.1 Protocol"),
                               QStringLiteral("Process &only WSDL Binding extensions for the SOAP 1.2 Protocol")}));
        // Back and Next again: the buttons of the location page return, and
        // the choices are not doubled.
        f->BackClick();
        EXPECT_TRUE(f->BackButton->isEnabled());
        EXPECT_TRUE(f->NextButton->isEnabled());
        f->NextClick();
        EXPECT_EQ(choices(f).size(), 3);
        f->NextClick();
        EXPECT_EQ(f->TitleLabel->text(), QStringLiteral("WSDL Import Options"));
        EXPECT_FALSE(f->NextButton->isEnabled());
        EXPECT_TRUE(f->FinishButton->isEnabled());
        auto* options = widget<QListWidget>(f, "Options");
        ASSERT_TRUE(options);
        // The options page lists the options with a one-letter switch, in
        // the importer's display order.
        int listed = 0;
        for (const WSDLGenFlags flag : WSDLImpWriter::GetSortedWSDLGenFlags()) {
            if (!WSDLImpWriter::IsOptionHandledByOptionsPage(flag)) continue;
            ASSERT_LT(listed, options->count());
            QListWidgetItem* item = options->item(listed++);
            EXPECT_EQ(item->text(), WSDLImpConst::OptDescriptions(flag)
                                        + QStringLiteral(" (-O%1)").arg(WSDLImpConst::OptCommandLineFlags(flag)));
            EXPECT_EQ(item->checkState() == Qt::Checked, Default_WSDLGenFlags.contains(flag))
                << item->text().toStdString();
        }
        EXPECT_EQ(listed, options->count());
        f->FinishClick();
    });
    RunWSDLImportWizard(true);
    EXPECT_TRUE(kx::DialogScript::asked().size() == 1) << "only the wizard's form was shown";

    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].creatorType, QStringLiteral("Unit"));
    EXPECT_EQ(made[0].ancestor, QStringLiteral("WSDLModule"));
    // Without a project: in the host's folder for new files.
    EXPECT_EQ(made[0].implFileName, QDir(work.path()).absoluteFilePath(QStringLiteral("StockQuote.pas")));
    EXPECT_FALSE(made[0].hasIntf);
    EXPECT_FALSE(made[0].showForm);
    EXPECT_EQ(made[0].shown, 1);
    // The writers' golden unit; the wizard names it after the location.
    QString unit = made[0].implSource;
    EXPECT_TRUE(unit.contains(QStringLiteral("\r\nunit StockQuote;\r\n")));
    unit.replace(QStringLiteral("\r\nunit StockQuote;\r\n"), QStringLiteral("\r\nunit StockQuoteIntf;\r\n"));
    expectGolden(QStringLiteral("StockQuote.client.pas"), unit);
    // The unit is an editor page, in front.
    const QList<IPtr<TEditBuffer>> editors = kx::openEditors();
    ASSERT_FALSE(editors.isEmpty());
    EXPECT_EQ(editors.last()->GetFileName(), made[0].implFileName);

    // "WSDLImp.ini": the location, its folder, the bounds.
    EXPECT_EQ(ini(QStringLiteral("InputFiles"), QStringLiteral("0")), kStockQuote);
    EXPECT_EQ(ini(QStringLiteral("Wizard State"), QStringLiteral("LastWSDLDir")), QDir(kFixtures).absolutePath());
    EXPECT_FALSE(ini(QStringLiteral("Wizard State"), QStringLiteral("FormWidth")).isEmpty());
}

TEST_F(WSDLImporterWizardTest, AnActiveProjectFixesTheLanguageAndAnOpenUnitIsOverwritten)
{
    const IPtr<IOTAProject> project = openProject(sOrnithPersonality);
    script([](TSimpleWizardForm* f) {
        EXPECT_EQ(choices(f), QStringList{QStringLiteral("&Ornith")});
        f->NextClick();
        EXPECT_FALSE(f->BackButton->isEnabled()); // the language page was skipped
        typeLocation(f, kStockQuote);
        f->NextClick();
        f->NextClick();
        f->FinishClick();
    });
    RunWSDLImportWizard(true);
    ASSERT_EQ(kx::createdModules().size(), 1);
    const QString unit = work.filePath(QStringLiteral("StockQuote.pas"));
    EXPECT_EQ(kx::createdModules()[0].ownerFile, project->GetFileName());
    ASSERT_TRUE(FileExistInActiveProject(QStringLiteral("STOCKQUOTE.PAS")));

    // No: a new unit with a numbered name.
    scriptImport(kStockQuote);
    kx::DialogScript::push(mrNo);
    RunWSDLImportWizard(true);
    ASSERT_EQ(kx::createdModules().size(), 2);
    EXPECT_EQ(kx::createdModules()[1].implFileName, work.filePath(QStringLiteral("StockQuote1.pas")));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked[asked.size() - 1].text,
              QStringLiteral("A file with the same unit name, 'StockQuote.pas', exists in the active project.  Would "
                             "you like to overwrite its content?"));

    // Yes: the open unit, made read-only and edited, gets the text back in
    // one undoable edit.
    IPtr<TEditBuffer> buffer;
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == unit) buffer = b;
    ASSERT_TRUE(buffer);
    const QString generated = buffer->Text();
    buffer->SetText(QStringLiteral("unit StockQuote; { edited }"));
    buffer->SetIsReadOnly(true);
    scriptImport(kStockQuote);
    kx::DialogScript::push(mrYes);
    RunWSDLImportWizard(true);
    EXPECT_EQ(kx::createdModules().size(), 2) << "no new module";
    EXPECT_FALSE(buffer->GetIsReadOnly());
    EXPECT_EQ(buffer->Text(), generated);
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("unit StockQuote; { edited }"));
}

TEST_F(WSDLImporterWizardTest, TheCppUnitHasItsHeaderAndBothAreOverwritten)
{
    openProject(sCorvanePersonality);
    const auto runCpp = [] {
        script([](TSimpleWizardForm* f) {
            EXPECT_EQ(choices(f), QStringList{QStringLiteral("&C++")});
            f->NextClick();
            typeLocation(f, kStockQuote);
            f->NextClick();
            f->NextClick();
            f->FinishClick();
        });
    };
    runCpp();
    RunWSDLImportWizard(true);
    ASSERT_EQ(kx::createdModules().size(), 1);
    const kx::CreatedModule made = kx::createdModules()[0];
    EXPECT_EQ(made.implFileName, work.filePath(QStringLiteral("StockQuote.cpp")));
    EXPECT_EQ(made.intfFileName, work.filePath(QStringLiteral("StockQuote.h")));
    // The writer's output for the same import (weak aliases, as the C++
    // personality asks).
    const IPtr<IWSDLImporter> importer =
        ImportWSDL(kStockQuote, nullptr, nullptr, TImporterFlags{ImporterFlag::ifWriterHasWeakAliases},
                   QStringLiteral("StockQuote"), {}, {}, {}, 5000, nullptr);
    TWSDLCppWriter writer(importer);
    writer.WriteIntf();
    EXPECT_EQ(made.intfSource, writer.DataToString());
    writer.Clear();
    writer.WriteSource();
    EXPECT_EQ(made.implSource, writer.DataToString());
    writer.Clear();
    CleanupTypes(importer->GetWSDLTypes());

    // Both files edited, then overwritten on Yes.
    QList<IPtr<TEditBuffer>> pair;
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == made.implFileName || b->GetFileName() == made.intfFileName) {
            b->SetText(QStringLiteral("// edited"));
            pair << b;
        }
    ASSERT_EQ(pair.size(), 2);
    // The header is found beside the source (on disk, as the host saved it).
    QFile header(made.intfFileName);
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.close();
    runCpp();
    kx::DialogScript::push(mrYes);
    RunWSDLImportWizard(true);
    EXPECT_EQ(kx::createdModules().size(), 1);
    for (const IPtr<TEditBuffer>& b : pair)
        EXPECT_EQ(b->Text(), b->GetFileName() == made.implFileName ? made.implSource : made.intfSource);
}

TEST_F(WSDLImporterWizardTest, OptionsCarryToTheNextRunAndTheHistoryKeepsTenWithoutLogins)
{
    // Ten old locations (one with a login) and one new: "0".."9" are kept.
    TMemIniFile file(WSDLImpIniFileName());
    for (int i = 0; i < 10; ++i)
        file.WriteString(QStringLiteral("InputFiles"), QString::number(i),
                         i == 3 ? QStringLiteral("http://user:secret@h.invalid/s.wsdl")
                                : QStringLiteral("/old/%1.wsdl").arg(i));
    file.UpdateFile();

    const WSDLGenFlags unticked = WSDLGenFlags::wfProcessFaults;
    script([&](TSimpleWizardForm* f) {
        f->NextClick();
        auto* combo = widget<QComboBox>(f, "WSDLLocation");
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->count(), 10);
        EXPECT_EQ(combo->itemText(3), QStringLiteral("http://h.invalid/s.wsdl"));
        typeLocation(f, kStockQuote);
        f->NextClick();
        choose(f, 1); // SOAP 1.1 only
        f->NextClick();
        auto* options = widget<QListWidget>(f, "Options");
        for (int i = 0; i < options->count(); ++i)
            if (options->item(i)->text().startsWith(WSDLImpConst::OptDescriptions(unticked)))
                options->item(i)->setCheckState(Qt::Unchecked);
        f->FinishClick();
    });
    RunWSDLImportWizard(true);
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_FALSE(Global_WSDLGenFlags.contains(unticked));
    EXPECT_TRUE(Global_WSDLGenFlags.contains(WSDLGenFlags::wfForceSOAP11));

    const TMemIniFile stored(WSDLImpIniFileName());
    EXPECT_EQ(stored.ReadString(QStringLiteral("InputFiles"), QStringLiteral("0"), {}), kStockQuote);
    EXPECT_EQ(stored.ReadString(QStringLiteral("InputFiles"), QStringLiteral("9"), {}), QStringLiteral("/old/8.wsdl"));
    EXPECT_FALSE(stored.ValueExists(QStringLiteral("InputFiles"), QStringLiteral("10")));
    EXPECT_FALSE(stored.Text().contains(QStringLiteral("secret")));
    EXPECT_EQ(ReadWSDLFileHistory(stored).size(), kWSDLHistoryCount);

    // The next run starts with the options of this one.
    IPtr<TWSDLImporterWizard> next(new TWSDLImporterWizard);
    EXPECT_EQ(next->WSDLGenFlags(), Global_WSDLGenFlags);
}

TEST_F(WSDLImporterWizardTest, AFailedImportOffersARetryWithTheSameLanguage)
{
    kxtest::RefusingPort refusing;
    const QString location = QStringLiteral("http://user:secret@127.0.0.1:%1/svc.wsdl").arg(refusing.port());
    scriptImport(location, 1); // C++
    kx::DialogAnswer again;
    again.result = mrYes;
    kx::DialogScript::push(again);
    // The retry: only the language of the failed run, then Cancel.
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    cancel.onForm = [](QWidget* w) {
        auto* f = dynamic_cast<TSimpleWizardForm*>(w);
        EXPECT_EQ(choices(f), QStringList{QStringLiteral("&C++")});
        f->NextClick();
        EXPECT_FALSE(f->BackButton->isEnabled());
        f->CancelClick();
    };
    kx::DialogScript::push(cancel);
    RunWSDLImportWizard(true);
    EXPECT_EQ(kx::DialogScript::pending(), 0);
    EXPECT_TRUE(kx::createdModules().isEmpty());
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].caption, QStringLiteral("WSDL Import Error"));
    EXPECT_EQ(asked[1].buttons, TMsgDlgButtons(mbYesNo));
    EXPECT_TRUE(asked[1].text.startsWith(
        QStringLiteral("An error was encountered importing 'http://127.0.0.1:%1/svc.wsdl':\r\n\"")
            .arg(refusing.port())))
        << asked[1].text.toStdString();
    EXPECT_TRUE(
        asked[1].text.endsWith(QStringLiteral("\"\r\nPlease verify that you've entered the correct URL/file and that "
                                              "it's a valid WSDL file.\r\nDo you want to try again?")));
    EXPECT_FALSE(asked[1].text.contains(QStringLiteral("secret")));
    EXPECT_FALSE(TMemIniFile(WSDLImpIniFileName()).Text().contains(QStringLiteral("secret")));
}

// From the gallery there is no retry: a location that is missing, cannot
// be reached or holds no WSDL document is the wizard's error box with OK,
// and nothing is made (nothing is thrown out of the wizard's buttons).
TEST_F(WSDLImporterWizardTest, AFailedImportFromTheGalleryIsAnErrorBox)
{
    kxtest::RefusingPort refusing;
    const QString cases[] = {
        kFixtures + QStringLiteral("Malformed.wsdl"),
        QStringLiteral("Journey1"),
        work.filePath(QStringLiteral("missing/none.wsdl")),
        QStringLiteral("http://127.0.0.1:%1/svc.wsdl").arg(refusing.port()),
    };
    for (const QString& location : cases) {
        SCOPED_TRACE(location.toStdString());
        kx::DialogScript::clear();
        scriptImport(location);
        IPtr<TWSDLImportWizard> gallery(new TWSDLImportWizard(sOrnithPersonality));
        EXPECT_NO_THROW(gallery->Execute());
        EXPECT_EQ(kx::DialogScript::pending(), 0);
        EXPECT_TRUE(kx::createdModules().isEmpty());
        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[1].caption, QStringLiteral("WSDL Import Error"));
        EXPECT_EQ(asked[1].buttons, TMsgDlgButtons(mbOK));
        EXPECT_TRUE(
            asked[1].text.startsWith(QStringLiteral("An error was encountered importing '%1':\r\n\"").arg(location)))
            << asked[1].text.toStdString();
        EXPECT_TRUE(asked[1].text.endsWith(QStringLiteral(
            "\"\r\nPlease verify that you've entered the correct URL/file and that it's a valid WSDL file.")))
            << asked[1].text.toStdString();
    }
}

// A document whose types derive from themselves, or whose schema import
// fails, is not imported: the wizard shows the importer's error (the
// types of the cycle, the schema that could not be read), in either
// language, and no unit is made.
TEST_F(WSDLImporterWizardTest, CyclesAndFailedSchemaImportsAreImportErrors)
{
    struct Case {
        const char* file;
        QStringList shown;
    };
    const Case cases[] = {
        {"CycleMutual.wsdl",
         {"derives from itself", "\"Item\" {urn:example:cyclemutual}", "\"Part\" {urn:example:cyclemutual}"}},
        {"CycleSimple.wsdl", {"derives from itself", "\"Code\" {urn:example:cyclesimple}"}},
        {"MissingSchema.wsdl", {"A schema could not be imported", "NoSuchSchema.xsd"}},
    };
    for (const Case& c : cases)
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(language));
            kx::DialogScript::clear();
            scriptImport(kFixtures + QLatin1String(c.file), language);
            kx::DialogAnswer no;
            no.result = mrNo;
            kx::DialogScript::push(no);
            RunWSDLImportWizard(true);
            EXPECT_EQ(kx::DialogScript::pending(), 0);
            EXPECT_TRUE(kx::createdModules().isEmpty());
            const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked[1].caption, QStringLiteral("WSDL Import Error"));
            for (const QString& part : c.shown)
                EXPECT_TRUE(asked[1].text.contains(part)) << asked[1].text.toStdString();
        }
}

TEST_F(WSDLImporterWizardTest, AnHttpDocumentWithALoginIsImportedAndThePasswordIsNotKept)
{
    soaptest::LoopbackServer server;
    ASSERT_TRUE(server.ok());
    for (const char* name : {"StockQuote.wsdl", "xsd/quotes.xsd", "xsd/common.xsd"}) {
        QFile f(kFixtures + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server.documents[QStringLiteral("/ws/") + QString::fromLatin1(name)] = f.readAll();
    }
    server.requiredAuthorization = "user:pa55word";
    const QString url = server.base() + QStringLiteral("ws/StockQuote.wsdl");
    script([&](TSimpleWizardForm* f) {
        choose(f, 0);
        f->NextClick();
        typeLocation(f, url);
        widget<QLineEdit>(f, "UserName")->setText(QStringLiteral("user"));
        widget<QLineEdit>(f, "Password")->setText(QStringLiteral("pa55word"));
        f->NextClick();
        f->NextClick();
        f->FinishClick();
    });
    RunWSDLImportWizard(true);
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_TRUE(
        kx::createdModules()[0].implSource.contains(QStringLiteral("StockQuotePortType = interface(IInvokable)")));
    EXPECT_EQ(ini(QStringLiteral("InputFiles"), QStringLiteral("0")), url);
    EXPECT_FALSE(TMemIniFile(WSDLImpIniFileName()).Text().contains(QStringLiteral("pa55word")));
}

TEST_F(WSDLImporterWizardTest, HistoryLocationsLoseTheirLoginWhateverTheScheme)
{
    const struct {
        const char* location;
        const char* stored;
    } cases[] = {
        {"http://user:secret@h.example/s.wsdl", "http://h.example/s.wsdl"},
        {"HTTPS://user@h.example:8443/s?wsdl", "HTTPS://h.example:8443/s?wsdl"},
        {"hptt://user:secret@h.example/s.wsdl", "hptt://h.example/s.wsdl"}, // a mistyped scheme too
        {"ftp://a@b@h.example/x", "ftp://h.example/x"},
        {"http://h.example/a@b.wsdl", "http://h.example/a@b.wsdl"}, // "@" in the path is no login
        {"/home/u/mail@home.wsdl", "/home/u/mail@home.wsdl"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryLocation(QString::fromLatin1(c.location)), QString::fromLatin1(c.stored)) << c.location;
}

TEST_F(WSDLImporterWizardTest, TheErrorTextIsBuiltInThreeSteps)
{
    EXPECT_EQ(
        WSDLImportErrorText(QStringLiteral("a.wsdl"), QStringLiteral("bad")),
        QStringLiteral("An error was encountered importing 'a.wsdl':\r\n\"bad\"\r\nPlease verify that you've "
                       "entered the correct URL/file and that it's a valid WSDL file.\r\nDo you want to try again?"));
}

TEST_F(WSDLImporterWizardTest, TheGalleryItemsAndTheComponentMenuCommand)
{
    const IPtr<TWSDLImportWizard> pascal(new TWSDLImportWizard(sOrnithPersonality));
    const IPtr<TWSDLImportWizard> cpp(new TWSDLImportWizard(sCorvanePersonality));
    EXPECT_EQ(pascal->GetName(), QStringLiteral("WSDL Importer"));
    EXPECT_EQ(pascal->GetAuthor(), QStringLiteral("Vantrel"));
    EXPECT_EQ(pascal->GetIDString(), QStringLiteral("Ornith.Personality.Kestrix.WSDLWizard"));
    EXPECT_EQ(pascal->GetPage(), QStringLiteral("Kestrix.Ornith.Web"));
    EXPECT_EQ(cpp->GetPage(), QStringLiteral("Kestrix.Corvane.Web"));
    EXPECT_EQ(cpp->GetGlyph(), QStringLiteral("WSDLIMPORTCPP"));

    kx::resetMainMenu();
    {
        TSOAPMenus menus;
        TMenuItem* item = kx::HostMainMenu()->FindItem(QStringLiteral("ImportWSDLMenuItem"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Parent(), kx::HostMainMenu()->FindItem(QStringLiteral("ComponentMenu")));
        ASSERT_TRUE(menus.Command());
        EXPECT_EQ(menus.Command()->Caption(), QStringLiteral("Import WSDL..."));
        EXPECT_EQ(menus.Command()->Category(), QStringLiteral("Component"));
        EXPECT_EQ(menus.Command()->HelpContext(), kWSDLImportHelpContext);
        // Without the host's wizards the command does nothing.
        kx::setKestrixWizardsAvailable(false);
        menus.Command()->Execute();
        kx::setKestrixWizardsAvailable(true);
        EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    }
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("ImportWSDLMenuItem")), nullptr);
}

} // namespace
