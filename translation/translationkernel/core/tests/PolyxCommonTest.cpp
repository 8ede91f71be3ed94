// Naming of translated files, format specifiers, messages and the menu and
// status-bar helpers.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxConst.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The Windows-style names are checked as plain text in a table, while the POSIX cases need a real
// temporary folder because the function creates directories there.
TEST(PolyxCommon, XlatFileNamesForDrivesSharesAndPosixPaths)
{
    const struct {
        const char* file;
        const char* path;
        const char* base;
        const char* result;
    } cases[] = {
        {"C:\\work\\app\\main.ofm", "C:\\work\\DEU", "C:\\work\\", "C:\\work\\DEU\\app\\main.ofm"},
        {"c:\\WORK\\app\\main.ofm", "C:\\work\\DEU\\", "C:\\work\\", "C:\\work\\DEU\\app\\main.ofm"},
        {"D:\\other\\x.rc", "C:\\work\\DEU", "C:\\work\\", "C:\\work\\DEU\\D\\other\\x.rc"},
        {"\\\\server\\share\\dir\\x.rc", "C:\\work\\DEU", "C:\\work\\", "C:\\work\\DEU\\server\\share\\dir\\x.rc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(
            GetXlatFileName(QString::fromLatin1(c.file), QString::fromLatin1(c.path), QString::fromLatin1(c.base)),
            QString::fromLatin1(c.result));
    }
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/proj/");
    const QString xlat = dir.path() + QStringLiteral("/proj/DEU");
    // Below the base: the relative folder below the translation path,
    // which is made.
    const QString inside = GetXlatFileName(base + QStringLiteral("forms/main.ofm"), xlat, base);
    EXPECT_EQ(inside, xlat + QStringLiteral("/forms/main.ofm"));
    EXPECT_TRUE(QFileInfo(xlat + QStringLiteral("/forms")).isDir());
    // Outside the base: the whole POSIX path below the translation path.
    const QString outside = GetXlatFileName(QStringLiteral("/usr/share/app/x.rc"), xlat, base);
    EXPECT_EQ(outside, xlat + QStringLiteral("/usr/share/app/x.rc"));
    EXPECT_TRUE(outside.startsWith(xlat + QLatin1Char('/')));
    // A backslash-form relative folder from data.
    EXPECT_EQ(GetXlatFileName(base + QStringLiteral("a\\b.rc"), xlat, base), xlat + QStringLiteral("/a/b.rc"));
}

// Each result is the specifiers joined as [%index:spec], with the index always written out. A
// specifier without an index takes the one after its predecessor, so "%1:s then %s" gives 1 and 2.
// A dropped one uses up no index: in "%q%s" the %s still gets 0. Neither does a star, so %y after
// %-*d gets 1. A precision dot without digits, a lone percent at the end and an unknown letter
// drop the specifier, and a doubled percent is plain text.
TEST(PolyxCommon, FormatSpecifierTable)
{
    const struct {
        const char* text;
        const char* specs;
    } cases[] = {
        {"%s and %d", "[%0:s][%1:d]"},
        {"%1:s then %s", "[%1:s][%2:s]"},
        {"100%%", ""},
        {"%10.2f", "[%0:10.2f]"},
        {"%-10.2f", "[%0:-10.2f]"},
        {"%*.*f", "[%0:*.*f]"},
        {"%5.s", ""},
        {"%q", ""},
        {"%10d %X %.3e", "[%0:10d][%1:X][%2:.3e]"},
        {"%0:s%0:s", "[%0:s][%0:s]"},
        {"%-*d%y%m%p%n%u%g", "[%0:-*d][%1:y][%2:m][%3:p][%4:n][%5:u][%6:g]"},
        {"end %", ""},
        {"%.f", ""},
        {"%q%s", "[%0:s]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExtractFormatSpecifier(QString::fromLatin1(c.text), nullptr, true), QString::fromLatin1(c.specs));
    }
}

TEST(PolyxCommon, StringFontPiecesTable)
{
    // The table below copies this pointer when it is built, and the pieces are later compared by
    // pointer, so a null here would make the font checks meaningless.
    ASSERT_NE(PolyxGridDefaultFont, nullptr);
    TFont first, second;
    TFont* const fonts[] = {&first, &second};
    // Arguments and fonts run in parallel: index 0 is the text with the first font, index 1 the
    // number 3 with the second.
    const TVarRec args[] = {TVarRec(QStringLiteral("a.txt")), TVarRec(3)};
    struct Piece {
        const char* text;
        const TFont* font;
    };
    // An explicit index picks argument and font together, so "%1:d%0:s" starts with 3 in the
    // second font, and no empty piece appears between neighbouring specifiers. Widths count
    // characters: %7s puts two blanks before a.txt, %-8s three after it. Plain runs keep a doubled
    // percent as written. A dropped specifier still moves the counter to its explicit index
    // without using it up, which is why %d after "%1:.q" takes argument 1.
    const struct {
        const char* text;
        std::vector<Piece> pieces;
    } cases[] = {
        {"Copy %s to %d files",
         {{"Copy ", PolyxGridDefaultFont},
          {"a.txt", &first},
          {" to ", PolyxGridDefaultFont},
          {"3", &second},
          {" files", PolyxGridDefaultFont}}},
        {"%1:d%0:s", {{"3", &second}, {"a.txt", &first}}},
        {"100%% %7s!", {{"100%% ", PolyxGridDefaultFont}, {"  a.txt", &first}, {"!", PolyxGridDefaultFont}}},
        {"%-8s|", {{"a.txt   ", &first}, {"|", PolyxGridDefaultFont}}},
        // Dropped specifiers stay in the run as far as they were read.
        {"x %q y", {{"x %0:q y", PolyxGridDefaultFont}}},
        {"%5.s", {{"%5.s", PolyxGridDefaultFont}}},
        {"%1:.q%d", {{"%1:.q", PolyxGridDefaultFont}, {"3", &second}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        // The stale entry shows that the call replaces what the list held; if it appended, the
        // count would be one too high.
        list.Add(QStringLiteral("old"));
        BuildStringFont(list, QString::fromLatin1(c.text), args, fonts);
        // This has to stop the test on a mismatch, since the loop uses the list's index on the
        // vector of expected pieces.
        ASSERT_EQ(list.Count(), int(c.pieces.size()));
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Strings(i), QString::fromLatin1(c.pieces[i].text)) << i;
            EXPECT_EQ(list.Objects(i), c.pieces[i].font) << i;
        }
    }
    // An index without a font takes the default font; one without an
    // argument is the format routine's error.
    TStringList list;
    // Cutting off the first argument makes the number 3 argument 0, which is what a plain %d asks
    // for.
    BuildStringFont(list, QStringLiteral("%d"), std::span<const TVarRec>(args).subspan(1), std::span<TFont* const>());
    EXPECT_EQ(list.Objects(0), PolyxGridDefaultFont);
    EXPECT_THROW(BuildStringFont(list, QStringLiteral("%2:s"), args, fonts), Exception);
}

TEST(PolyxCommon, QuestionsWithTheDontAskBox)
{
    // The script is static and shared by the tests in a process, so leftovers are cleared first.
    // Answers are then used up in the order they were pushed: the first question gets Yes with the
    // box ticked, the second gets No.
    kx::DialogScript::clear();
    kx::DialogScript::pushChecked(mrYes, true);
    kx::DialogScript::push(mrNo);
    // Starting at false shows that the true seen below comes from the ticked box.
    bool dontAsk = false;
    EXPECT_EQ(AskQuestion(SRevertToOrigQuestion, mtConfirmation, mbYesNo, dontAsk), mrYes);
    EXPECT_TRUE(dontAsk);
    // This form takes no flag, so the dialog has no check box and its recorded caption stays
    // empty.
    EXPECT_EQ(AskQuestion(SSaveProject, mtConfirmation, mbYesNoCancel), mrNo);
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].checkBoxCaption, QStringLiteral("Don't show this message again."));
    EXPECT_EQ(asked[0].text, SRevertToOrigQuestion);
    EXPECT_TRUE(asked[1].checkBoxCaption.isEmpty());
}

TEST(PolyxCommon, ShowErrorThroughTheHookAndNotReentrant)
{
    kx::DialogScript::clear();
    QStringList shown;
    // The hook calls ShowError again from inside itself. Without the guard it would recurse
    // without end; with it the nested message is dropped altogether, reaching neither the list nor
    // a message box.
    ShowErrorFunc = [&](const QString& m) {
        shown << m;
        ShowError(QStringLiteral("nested")); // ignored while one runs
    };
    ShowError(QStringLiteral("first"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // With no hook set, the message falls back to an error box. The hook also holds a reference to
    // the local list, so it must be taken out before this test returns.
    ShowErrorFunc = nullptr;
    ShowError(QStringLiteral("boxed"));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtError);
    // Inside the IDE the box is used even with a hook.
    ShowErrorFunc = [&](const QString& m) { shown << m; };
    // This is a global flag that later tests would see, so it is put back straight after the call,
    // as is the hook. The list stays at its one entry from before while the count of boxes goes
    // from one to two.
    InIDE = true;
    ShowError(QStringLiteral("ide"));
    InIDE = false;
    ShowErrorFunc = nullptr;
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);
}

TEST(PolyxCommon, AssertsShowOnlyWhenSwitchedOn)
{
    kx::DialogScript::clear();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey(), true));
    // The switch has to be stored before the first assert below, because the value found then
    // holds for the rest of the process.
    reg.WriteInteger(QStringLiteral("ShowAsserts"), 1);
    PolyxAssert(QStringLiteral("broken"));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("PolyxAssert:\r\n\r\nbroken"));
    // Read once: switching it off later changes nothing in this process.
    reg.WriteInteger(QStringLiteral("ShowAsserts"), 0);
    PolyxAssert(QStringLiteral("again"));
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);
}

TEST(PolyxCommon, FoldersAndDefaultLocale)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey(), true));
    // The write-back check below proves something only if the value is absent now; an older stored
    // number could otherwise pass for the one written by the call.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("DefaultLCID")));
    const std::uint32_t lcid = PolyxDefaultLCID();
    EXPECT_NE(lcid, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(reg.ReadInteger(QStringLiteral("DefaultLCID"))), lcid); // written back
    // The macro stands for the program folder, which already ends in a slash, so macro and
    // backslash together become that folder. The result also gets a closing slash: the bin folder
    // followed by lib/.
    reg.WriteString(QStringLiteral("LibDir"), QStringLiteral("$(QDK)\\lib"));
    EXPECT_EQ(LibDir(), PolyxBinDir() + QStringLiteral("lib/"));
    EXPECT_TRUE(RootDir().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(SystemLang().startsWith(QLatin1Char('$')));
    // The flag picks one of two tables with the same values.
    EXPECT_EQ(PolyxProjectExt(true), QStringLiteral(".opr"));
    EXPECT_EQ(PolyxProjectExt(false), QStringLiteral(".opr"));
    // The extensions follow this global at the time of each call, so .opr turns into .cpp at once.
    // It is set back to true below for the code that runs afterwards.
    GlobalInOrnith = false;
    EXPECT_EQ(ResourceDLLProjectExt(), QStringLiteral(".cpp"));
    EXPECT_EQ(PolyxProjectExt(true), QStringLiteral(".cpp"));
    EXPECT_EQ(PolyxProjectExt(false), QStringLiteral(".cpp"));
    EXPECT_FALSE(InOrnith());
    GlobalInOrnith = true;
    EXPECT_EQ(FormatFilePath(QStringLiteral("/a/b/c.txt"), true), QStringLiteral("/a/b/"));
    EXPECT_EQ(FormatFilePath(QStringLiteral("/a/b/c.txt"), false), QStringLiteral("/a/b"));
    // The extension takes no part in the comparison, but the case of the name does, as the next
    // check shows.
    EXPECT_EQ(PolyxCompareFileName(QStringLiteral("/a/x.ofm"), QStringLiteral("/a/x.rc")), 0);
    EXPECT_NE(PolyxCompareFileName(QStringLiteral("/a/X.ofm"), QStringLiteral("/a/x.ofm")), 0);
    // For a language that the system table knows, the table's name wins over the record's own; for
    // 0x7777, which it does not know, the record's name stays.
    TLang known(TPolyxLangRec{QStringLiteral("mine"), 0x0407, {}, {}, {}, true});
    EXPECT_EQ(known.FName, QStringLiteral("German (Germany)"));
    TLang unknown(TPolyxLangRec{QStringLiteral("mine"), 0x7777, {}, {}, {}, false});
    EXPECT_EQ(unknown.FName, QStringLiteral("mine"));
}

TEST(PolyxCommon, ComponentNamesAndMenus)
{
    int object = 0;
    // The expected suffix is the object's address in decimal, which keeps names of different
    // objects apart even when their captions are the same.
    const QString id = QString::number(reinterpret_cast<quintptr>(&object));
    EXPECT_EQ(MakeComponentName(&object, QStringLiteral("&Open file...")), QStringLiteral("Openfile_") + id);
    // Nothing of this caption can be used in a name, so an N and a running number stand in for it.
    // The number moves on with each such call, so even the same object gets a different name the
    // next time.
    const QString punct = MakeComponentName(&object, QStringLiteral("&.-!"));
    EXPECT_TRUE(punct.startsWith(QLatin1Char('N')));
    EXPECT_TRUE(punct.endsWith(QLatin1Char('_') + id));
    EXPECT_NE(MakeComponentName(&object, QStringLiteral("--")), punct); // a running number

    TComponent owner;
    TMainMenu menu(&owner);
    // Clearing a main menu completely leaves a placeholder item in it. The placeholder does not
    // count as an enabled entry, so the request to enable fails until a real, enabled item is
    // there.
    PolyxClearMenuItems(&menu, 0);
    ASSERT_EQ(menu.Items()->Count(), 1);
    EXPECT_TRUE(PolyxIsDummyComponent(menu.Items()->Items(0)));
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), QStringLiteral("<Dummy>"));
    EXPECT_FALSE(PolyxRequestToEnableMenuItem(&menu));
    int clicks = 0;
    // The item is created disabled and has to be enabled by hand below before the menu can be. Its
    // handler refers to the local counter.
    TMenuItem* a = PolyxNewMenuItem(
        &owner, &menu, QStringLiteral("&A"), true, 7, QStringLiteral("ItemA"), 0, [&](TComponent*) { ++clicks; }, false,
        true, 0);
    EXPECT_EQ(menu.Items()->Count(), 1); // the placeholder went
    EXPECT_EQ(a->Tag, 7);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(PolyxRequestToEnableMenuItem(&menu)); // none enabled
    a->SetEnabled(true);
    EXPECT_TRUE(PolyxRequestToEnableMenuItem(&menu));
    a->Click();
    EXPECT_EQ(clicks, 1);
    TMenuItem* sub = PolyxNewMenuItem(&owner, a, QStringLiteral("S1"), true, 0, QString(), 0, {}, true, false, 0);
    PolyxNewMenuItem(&owner, a, QStringLiteral("S2"), true, 0, QString(), 0, {}, true, false, 0);
    Q_UNUSED(sub);
    // Items from index 1 on are removed, so one of the two stays. It is enabled, which is why the
    // request below can switch the parent item on again.
    PolyxClearMenuItems(a, 1);
    EXPECT_EQ(a->Count(), 1);
    EXPECT_FALSE(a->Enabled()); // the menu-item form disables the item
    EXPECT_TRUE(PolyxRequestToEnableMenuItem(a));
    EXPECT_TRUE(a->Enabled());
}

TEST(PolyxCommon, StatusBarPanels)
{
    TStatusBar bar;
    bar.AddPanel(QString(), 0);
    SetPanelText(&bar, QStringLiteral("Row 3"), 0);
    EXPECT_EQ(bar.Panel(0).Text, QStringLiteral("Row 3"));
    // The width is worked out from the text plus some room; an empty text brings it down to zero,
    // which hides the panel.
    EXPECT_GT(bar.Panel(0).Width, PPI96(10));
    SetPanelText(&bar, QString(), 0);
    EXPECT_TRUE(bar.Panel(0).Text.isEmpty());
    EXPECT_EQ(bar.Panel(0).Width, 0);
    // The bar has one panel, so index 3 is an error and no panel is added for it.
    EXPECT_THROW(SetPanelText(&bar, QStringLiteral("x"), 3), EListError);
    EXPECT_EQ(FloatToPercentString(12.345), QStringLiteral("12.35"));
    EXPECT_EQ(LowCase('Q'), 'q');
    // Only ASCII letters are lowered; a byte above them comes back as it is, whatever the code
    // page.
    EXPECT_EQ(LowCase('\xC4'), '\xC4');
    EXPECT_EQ(ToGridCoord(2, 5).Row, 5);
    EXPECT_TRUE(GetSelectedPath().isEmpty());
}

} // namespace
