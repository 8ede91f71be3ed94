// The options object of a Win32 resource-module project and its two
// dialogs: the project-options dialog with the host's version-information
// page (load, store, refused values, Cancel, the far-east layout) and the
// dialog of one file's options.
#include "W32TestSupport.h"

#include "hostdesign/OptionsDialog.h"
#include "rtl/CodePages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A page registered under the per-file page's class name that records the
// broadcasts it gets.
struct TRecordingPage : TPropertySheet {
    // The page only borrows the log, so the list must outlive each page that writes to it.
    explicit TRecordingPage(QList<QPair<int, qintptr>>* log) : TPropertySheet(nullptr), log_(log) {}
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override
    {
        // Only load and store are recorded; other broadcasts would make the expected message lists
        // depend on details of the dialog.
        if (Msg == cmPropertySheetLoadObject || Msg == cmPropertySheetStoreObject) log_->append({Msg, Param});
        return 0;
    }
    QList<QPair<int, qintptr>>* log_;
};

class W32OptionsDialogTest : public W32Test {
protected:
    void SetUp() override
    {
        project_ = makeProject(QStringLiteral("DEU/Project1_DEU.kpxproj"));
        // The options object is built on the raw project pointer, so project_ has to exist first
        // and is released last.
        options_ = IPtr<TPolyxW32OptionsInterface>(new TPolyxW32OptionsInterface(project_.get()));
        info().IncludeVersionInfo = true;
        info().MajorVersion = 2;
        info().Build = 17;
        info().SetValue(QStringLiteral("CompanyName"), QStringLiteral("Acme"));
        // Clears the flag after the preparation above, so that a later GetModified reports only
        // what the dialog did.
        options_->SetModified(false);
    }
    // Undoes global state for every test, including those that never touched it: the page factory
    // one test registers and the code page another switches. The options go before the project
    // they were built on, and the base class cleans up last.
    void TearDown() override
    {
        UnregisterPropertySheetFactory(sW32ResourceOptionPage);
        kx::setAnsiCodePage(kx::CP_WINDOWS_1252);
        options_ = nullptr;
        project_ = nullptr;
        W32Test::TearDown();
    }
    // Returns a reference into the live options, so a test that wants to compare before and after
    // must take a copy.
    TVersionInfo& info() { return *options_->W32Options()->VerInfOptions; }

    // Runs Edit with a scripted dialog: `edit` works on the shown page, then
    // OK is pressed (a refused OK leaves the dialog, which then closes with
    // Cancel).
    bool editWith(const std::function<void(TPolyxW32OptionsDialog*, TVersionInfoPage*)>& edit,
                  const char* button = "OKButton")
    {
        kx::DialogAnswer answer;
        // This result applies when the pressed button does not close the dialog, so a refused OK
        // makes Edit return false instead of leaving the dialog open.
        answer.result = mrCancel;
        answer.press = {QString::fromLatin1(button)};
        // Runs while Edit is showing the dialog, so capturing edit by reference is enough. A
        // failed ASSERT leaves only this callback, and the button is still pressed afterwards.
        answer.onForm = [&](QWidget* form) {
            auto* dialog = dynamic_cast<TPolyxW32OptionsDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            auto& sheets = dialog->PropertySheetControl1->PropertySheets();
            ASSERT_EQ(sheets.Count(), 1);
            EXPECT_EQ(sheets.ClassNameOf(0), sW32VersionInfoPage);
            auto* page = dynamic_cast<TVersionInfoPage*>(sheets.Items(0));
            ASSERT_NE(page, nullptr);
            edit(dialog, page);
        };
        // The answer must be queued before Edit, which shows the dialog and returns only once it
        // is closed.
        kx::DialogScript::push(answer);
        return options_->Edit(QString());
    }
    // Gives the value cell in column 1 of the first row whose key in column 0 matches exactly,
    // case included. The result is null when no row matches or when the matching row has no value
    // item.
    static QTableWidgetItem* keyRow(TVersionInfoPage* page, const QString& key)
    {
        for (int r = 0; r < page->KeyList->rowCount(); ++r)
            if (page->KeyList->item(r, 0) && page->KeyList->item(r, 0)->text() == key) return page->KeyList->item(r, 1);
        return nullptr;
    }

    IPtr<TW32TestProject> project_;
    IPtr<TPolyxW32OptionsInterface> options_;
};

TEST_F(W32OptionsDialogTest, TheObjectStartsWithTheProjectsDllAndAnswersTheSwitchLine)
{
    EXPECT_EQ(options_->GetTargetName(), path(QStringLiteral("DEU/Project1_DEU.dll")));
    // The cast picks one interface base as the way to IInterface; Supports then asks that object
    // for the wide-string interface.
    const auto line =
        Supports<IPolyxOptionsStringW>(IPtr<IInterface>(static_cast<IProjectBuildConfigurations*>(options_.get())));
    ASSERT_TRUE(line);
    // Only the file name of the target reaches the switch, without its folder. The CompanyName set
    // in SetUp belongs to the version information and adds no company switch.
    EXPECT_EQ(line->GetOptionsStringW(), QStringLiteral("/target:lib /out:\"Project1_DEU.dll\""));
    // The project's own options object is the Win32 one.
    EXPECT_NE(dynamic_cast<TPolyxW32OptionsInterface*>(project_->OptionsObject()), nullptr);
    EXPECT_NE(dynamic_cast<TPolyxW32LocalOptions*>(options_->GetLocalOptionObject(path(QStringLiteral("DEU/a.rc")))),
              nullptr);
}

TEST_F(W32OptionsDialogTest, TheVersionPageShowsTheVersionInformationAndOkStoresIt)
{
    // These are filled in while the dialog is open and checked after Edit returns, when its
    // widgets should no longer be touched.
    bool defaultHidden = false;
    const void* sender = nullptr;
    const bool ok = editWith([&](TPolyxW32OptionsDialog* dialog, TVersionInfoPage* page) {
        defaultHidden = dialog->cbDefault->isHidden();
        sender = dialog->LastChangeSender;
        EXPECT_TRUE(dialog->FSheetInterfaces && dialog->FSheetInterfaces->isEmpty());
        EXPECT_TRUE(dialog->FOptionInterfaces && dialog->FOptionInterfaces->isEmpty());
        // Loaded.
        EXPECT_TRUE(page->IncludeVerInfo->isChecked());
        EXPECT_EQ(page->MajorVersion->text(), QStringLiteral("2"));
        EXPECT_EQ(page->Build->text(), QStringLiteral("17"));
        // SetUp sets no locale, so this is the default, 1033 (US English), shown in decimal.
        EXPECT_EQ(page->LocaleID->text(), QStringLiteral("1033"));
        ASSERT_TRUE(keyRow(page, QStringLiteral("CompanyName")));
        EXPECT_EQ(keyRow(page, QStringLiteral("CompanyName"))->text(), QStringLiteral("Acme"));
        // Edited as a person would.
        page->MinorVersion->setText(QStringLiteral("7"));
        // The dollar sign marks a hexadecimal number: $0407 is 1031, German. The field thus
        // accepts hexadecimal although it displays decimal.
        page->LocaleID->setText(QStringLiteral("$0407"));
        page->AutoIncBuild->setChecked(true);
        keyRow(page, QStringLiteral("CompanyName"))->setText(QStringLiteral("Acme \"Tools\""));
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(defaultHidden);
    // Compares bare addresses, so the sender has to be the options object seen as this very class
    // and not as one of its other bases.
    EXPECT_EQ(sender, static_cast<const void*>(options_.get()));
    EXPECT_EQ(info().MinorVersion, 7);
    // A field nobody edited must survive the trip through the page unchanged.
    EXPECT_EQ(info().MajorVersion, 2);
    EXPECT_EQ(info().Locale, 0x0407u);
    EXPECT_TRUE(info().AutoIncBuild);
    EXPECT_EQ(info().Value(QStringLiteral("CompanyName")), QStringLiteral("Acme \"Tools\""));
    EXPECT_TRUE(options_->GetModified());
}

TEST_F(W32OptionsDialogTest, CancelStoresNothing)
{
    const TVersionInfo before = info();
    // 9 is a valid version number, so only the Cancel button can keep it from being stored.
    EXPECT_FALSE(editWith(
        [](TPolyxW32OptionsDialog*, TVersionInfoPage* page) { page->MajorVersion->setText(QStringLiteral("9")); },
        "CancelButton"));
    EXPECT_TRUE(info() == before);
    EXPECT_FALSE(options_->GetModified());
}

TEST_F(W32OptionsDialogTest, BadValuesAreRefusedWithAMessageNamingThem)
{
    struct Case {
        const char* what;
        std::function<void(TVersionInfoPage*)> edit;
        const char* message;
    };
    // Each entry spoils one thing on a freshly loaded page and gives a part of the message
    // expected for it. A version part has 16 bits, so 65535 is the largest value and 65536 the
    // first one refused.
    const Case cases[] = {
        {"letters", [](TVersionInfoPage* p) { p->MajorVersion->setText(QStringLiteral("1a")); },
         "Major version: \"1a\" is not a valid version number"},
        {"too large", [](TVersionInfoPage* p) { p->Build->setText(QStringLiteral("65536")); },
         "Build: \"65536\" is not a valid version number"},
        {"negative", [](TVersionInfoPage* p) { p->Release->setText(QStringLiteral("-1")); },
         "Release: \"-1\" is not a valid version number"},
        {"empty", [](TVersionInfoPage* p) { p->MinorVersion->clear(); },
         "Minor version: \"\" is not a valid version number"},
        {"locale", [](TVersionInfoPage* p) { p->LocaleID->setText(QStringLiteral("German")); },
         "Locale ID: \"German\" is not a valid locale"},
        {"locale zero", [](TVersionInfoPage* p) { p->LocaleID->setText(QStringLiteral("0")); },
         "Locale ID: \"0\" is not a valid locale"},
        {"value without key",
         [](TVersionInfoPage* p) {
             // The old row count is the index of the new row: with 12 rows, r is 12 and the table
             // grows to 13. Column 0 gets no item at all, so the key is missing rather than empty.
             const int r = p->KeyList->rowCount();
             p->KeyList->setRowCount(r + 1);
             p->KeyList->setItem(r, 1, new QTableWidgetItem(QStringLiteral("orphan")));
         },
         "has a value but no key name"},
        {"key twice",
         [](TVersionInfoPage* p) {
             const int r = p->KeyList->rowCount();
             p->KeyList->setRowCount(r + 1);
             // Differs only in case from the CompanyName key that SetUp stored, so duplicates must
             // be found without regard to case. The message quotes this second spelling. The table
             // takes ownership of the item.
             p->KeyList->setItem(r, 0, new QTableWidgetItem(QStringLiteral("companyname")));
         },
         "The version key \"companyname\" is listed twice."},
    };
    // One copy serves all the cases, because a refused dialog may not change anything for the next
    // one.
    const TVersionInfo before = info();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the messages of the previous case, which could otherwise satisfy the search below.
        kx::DialogScript::clearAsked();
        EXPECT_FALSE(editWith([&](TPolyxW32OptionsDialog*, TVersionInfoPage* page) {
            page->MinorVersion->setText(QStringLiteral("5")); // a good value beside the bad one
            // Runs after the good value is set, since the "empty" case clears the same Minor
            // version field and would otherwise be overwritten with 5.
            c.edit(page);
        }));
        // The good minor version 5 must not be stored either: one bad value refuses the whole
        // page.
        EXPECT_TRUE(info() == before);
        EXPECT_FALSE(options_->GetModified());
        bool told = false;
        // Looks for a part of the text, as the expected strings need not be the whole message; the
        // one for a value without key starts in mid-sentence.
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.kind == kx::DialogKind::Message && r.type == mtError
                && r.text.contains(QString::fromLatin1(c.message)))
                told = true;
        EXPECT_TRUE(told);
    }
}

TEST_F(W32OptionsDialogTest, AFarEastSystemGetsALargerDialogOnlyWithTheEnglishCaption)
{
    struct Case {
        int codePage;
        int fontSize;
        const char* cancel;
        bool adjusted;
    };
    // Code pages 932 (Japanese) and 936 (Simplified Chinese) with size 9 and the caption "Cancel"
    // are adjusted. Each of the other three entries breaks just one condition: the caption, the
    // font size or the code page.
    for (const Case& c : {Case{932, 9, "Cancel", true}, Case{936, 9, "Cancel", true}, Case{932, 9, "Abbrechen", false},
                          Case{932, 10, "Cancel", false}, Case{1252, 9, "Cancel", false}}) {
        SCOPED_TRACE(c.codePage);
        SCOPED_TRACE(c.cancel);
        ASSERT_TRUE(kx::setAnsiCodePage(c.codePage));
        // The smart pointer destroys the dialog at the end of each round, so every case measures a
        // fresh layout.
        const std::unique_ptr<TPolyxW32OptionsDialog> dialog(
            TPolyxW32OptionsDialog::CreateMe(Application(), QString()));
        QFont font = dialog->PropertySheetControl1->font();
        // Sets the size explicitly, so the outcome does not depend on the default font of the
        // machine.
        font.setPointSize(c.fontSize);
        dialog->PropertySheetControl1->setFont(font);
        dialog->CancelButton->setText(QString::fromLatin1(c.cancel));
        // Size and positions are taken before the adjustment, so the checks compare differences
        // and not absolute coordinates.
        const QSize size = dialog->size();
        const int ok = dialog->OKButton->x(), cancel = dialog->CancelButton->x(), help = dialog->HelpButton->x();
        // The dialog widens by 34 and the three buttons move right by the same 34, keeping their
        // distance from the right edge. Without an adjustment all the differences must be 0.
        const int shift = c.adjusted ? 34 : 0;
        EXPECT_EQ(PolyxW32AdjustFarEastDialog(*dialog), c.adjusted);
        EXPECT_EQ(dialog->size(), size + QSize(shift, c.adjusted ? 28 : 0));
        EXPECT_EQ(dialog->OKButton->x(), ok + shift);
        EXPECT_EQ(dialog->CancelButton->x(), cancel + shift);
        EXPECT_EQ(dialog->HelpButton->x(), help + shift);
    }
}

TEST_F(W32OptionsDialogTest, TheFileDialogLoadsTheFilesOptionObjectAndStoresItOnOkOnly)
{
    QList<QPair<int, qintptr>> log;
    // Registering under the class name of the per-file page makes the dialog create the recording
    // page. Each page gets the address of log, which therefore has to live through both rounds.
    RegisterPropertySheetFactory(sW32ResourceOptionPage, QStringLiteral("Resource"),
                                 [&log](TComponent*) { return new TRecordingPage(&log); });
    const QString file = path(QStringLiteral("DEU/Res.rc"));
    // Broadcasts carry the object's address as a number. Comparing it below requires that the same
    // file yields the same option object on each request.
    const qintptr object = qintptr(options_->GetLocalOptionObject(file));
    struct Case {
        const char* button;
        QList<int> messages;
    };
    // Loading happens in both rounds and comes first; the store message may follow only after OK.
    for (const Case& c : {Case{"OKButton", {cmPropertySheetLoadObject, cmPropertySheetStoreObject}},
                          Case{"CancelButton", {cmPropertySheetLoadObject}}}) {
        SCOPED_TRACE(c.button);
        log.clear();
        kx::DialogAnswer answer;
        answer.result = mrCancel;
        answer.press = {QString::fromLatin1(c.button)};
        QString shownClass;
        answer.onForm = [&](QWidget* form) {
            auto* dialog = dynamic_cast<TBaseEnvironmentDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->PropertySheetControl1->PropertySheets().Count(), 1);
            shownClass = dialog->PropertySheetControl1->PropertySheets().ClassNameOf(0);
        };
        kx::DialogScript::push(answer);
        options_->EditLocalOptions(file);
        EXPECT_EQ(shownClass, sW32ResourceOptionPage);
        QList<int> messages;
        for (const auto& [msg, param] : log) {
            messages << msg;
            EXPECT_EQ(param, object);
        }
        EXPECT_EQ(messages, c.messages);
        // Holds after OK too: storing a page that changed nothing does not mark the project
        // options as modified.
        EXPECT_FALSE(options_->GetModified());
    }
}

TEST_F(W32OptionsDialogTest, WithoutARegisteredPageTheFileDialogShowsAnEmptyOne)
{
    // No page count can be -1, so the check below also fails if the callback never ran.
    int pages = -1;
    QString caption;
    kx::DialogAnswer answer;
    answer.result = mrCancel;
    answer.press = {QStringLiteral("OKButton")};
    answer.onForm = [&](QWidget* form) {
        auto* dialog = dynamic_cast<TBaseEnvironmentDialog*>(form);
        ASSERT_NE(dialog, nullptr);
        pages = dialog->PropertySheetControl1->count();
        caption = dialog->PropertySheetControl1->tabText(0);
    };
    kx::DialogScript::push(answer);
    options_->EditLocalOptions(path(QStringLiteral("DEU/Main.ofm")));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(caption, sW32ResourceOptionPage);
    // An empty queue proves that the scripted answer was used, that is, that a dialog really was
    // shown.
    EXPECT_EQ(kx::DialogScript::pending(), 0);
}

} // namespace
