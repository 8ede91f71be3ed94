// The Event Log option page and its dialog: load, save and validate
// broadcasts for the global and a process's options, colour editing, the
// caption with processes, and the page's registration.
#include "workbenchextras/DebuggerLogOptions.h"
#include "workbenchextras/DebugLogOptDlg.h"

#include "LogFixture.h"

#include "hostdesign/IDERegistry.h"
#include "kxtest/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

using DebuggerLogOptions::TDebuggerLogOptionsPage;

namespace {

class DebuggerLogOptionsTest : public wbxtest::LogFixture {};

// A row without an item also gives false, so a caller that expects an unchecked box should check
// the list's count first.
bool itemChecked(QListWidget* list, int row) { return list->item(row) && list->item(row)->checkState() == Qt::Checked; }

} // namespace

TEST_F(DebuggerLogOptionsTest, LoadFillsTheControlsFromTheGlobalOptions)
{
    TDebugMgrOptions& o = DebugMgr().Options();
    o.SetLogLength(321);
    o.SetLogUnlimited(false);
    o.SetLogThreadMessages(false);
    o.SetLogAutoScroll(false);
    o.AddExtraMessageKind(QStringLiteral("Extra Kind"), false);
    // The name sorts ahead of the built-in ones, which puts the entry in row 0, where the checks
    // below look for it.
    o.AddExtraColor(QStringLiteral("AAA extra"), {Qt::red, Qt::blue});
    TDebuggerLogOptionsPage page;
    // A parameter of 0 selects the global options; a page for one process gets the process pointer
    // instead.
    page.PropertySheetBroadcast(cmPropertySheetLoad, 0);
    EXPECT_EQ(page.ecLogLength->text(), QStringLiteral("321"));
    EXPECT_TRUE(page.ecLogLength->isEnabled());
    EXPECT_FALSE(page.cbAutoScroll->isChecked());
    // Four built-in kinds come first and the extra kind is appended: 4 + 1 = 5, so "Extra Kind"
    // sits in row 4. Row 2 is the thread messages, switched off above.
    ASSERT_EQ(page.clbMessageTypes->count(), 5);
    EXPECT_EQ(page.clbMessageTypes->item(0)->text(), QStringLiteral("Breakpoint Messages"));
    EXPECT_TRUE(itemChecked(page.clbMessageTypes, 0));
    EXPECT_FALSE(itemChecked(page.clbMessageTypes, 2));
    EXPECT_EQ(page.clbMessageTypes->item(4)->text(), QStringLiteral("Extra Kind"));
    EXPECT_FALSE(itemChecked(page.clbMessageTypes, 4));
    // Colour entries sorted by name, the first selected and shown.
    ASSERT_GT(page.lstbxColors->count(), 1);
    EXPECT_EQ(page.lstbxColors->item(0)->text(), QStringLiteral("AAA extra"));
    EXPECT_EQ(page.lstbxColors->currentRow(), 0);
    EXPECT_EQ(page.clrbxForegroundColor->currentData().value<QColor>(), QColor(Qt::red));
    // Compares neighbours, which is enough to prove the whole list sorted. The count above 1
    // asserted earlier makes sure there is at least one pair.
    for (int i = 1; i < page.lstbxColors->count(); ++i)
        EXPECT_LE(page.lstbxColors->item(i - 1)->text(), page.lstbxColors->item(i)->text());
    // Filling the controls and selecting the first colour must not count as an edit by the user.
    EXPECT_FALSE(page.LogColorsChanged());
    EXPECT_FALSE(page.LogColorGroupBox->isHidden());
}

TEST_F(DebuggerLogOptionsTest, SaveWritesEveryControlBackOnceAndStoresIt)
{
    TDebuggerLogOptionsPage page;
    page.PropertySheetBroadcast(cmPropertySheetLoad, 0);
    page.ecLogLength->setText(QStringLiteral("42"));
    page.clbMessageTypes->item(1)->setCheckState(Qt::Unchecked);
    page.cbClearOnStartup->setChecked(false);
    page.chkbxUseLogColors->setChecked(false);
    // Pick the entry of breakpoints and give it new colours.
    const auto found = page.lstbxColors->findItems(cLogColorNames(litBreakpoint), Qt::MatchExactly);
    // Names must be unique in the list, as the first match is taken as the entry to edit.
    ASSERT_EQ(found.size(), 1);
    page.lstbxColors->setCurrentItem(found[0]);
    // The handlers are called directly with the new colour. They apply it to the current entry of
    // the list, so the entry has to be selected before.
    page.clrbxForegroundColorSelect(QColor(Qt::darkCyan));
    page.clrbxBackgroundColorSelect(QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(page.LogColorsChanged());
    // Nothing reaches the options before the save.
    EXPECT_NE(DebugMgr().Options().LogColors()[litBreakpoint].Foreground, QColor(Qt::darkCyan));

    int notices = 0;
    // Subscribed after the load and the edits, so the counter sees the validation and the save
    // alone. The handler refers to a local variable and is removed by its cookie right after the
    // save.
    const int cookie = DebugMgr().DebugOptionsChanged.Add([&] { ++notices; });
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    page.PropertySheetBroadcast(cmPropertySheetSave, 0);
    DebugMgr().DebugOptionsChanged.Remove(cookie);
    // Several options changed in one save, yet the listeners must be told once, not once for each
    // option.
    EXPECT_EQ(notices, 1);
    const TDebugMgrOptions& o = DebugMgr().Options();
    EXPECT_EQ(o.LogLength(), 42);
    // Row 1 of the list is the process messages. It was the only box unchecked, so the breakpoint
    // messages must still be on.
    EXPECT_FALSE(o.LogProcessMessages());
    EXPECT_TRUE(o.LogBPMessages());
    EXPECT_FALSE(o.LogClearOnStartup());
    EXPECT_FALSE(o.UseLogColors());
    EXPECT_EQ(o.LogColors()[litBreakpoint], (TLogColorPair{QColor(Qt::darkCyan), QColor(0x11, 0x22, 0x33)}));
    // And it is in the settings store.
    TDebugMgrOptions stored;
    // A fresh object filled from the store: its values cannot come from the live options in
    // memory.
    stored.LoadOptions();
    EXPECT_EQ(stored.LogLength(), 42);
    EXPECT_EQ(stored.LogColors()[litBreakpoint].Background, QColor(0x11, 0x22, 0x33));
}

TEST_F(DebuggerLogOptionsTest, ValidateRefusesWhatIsNotACountOfEntries)
{
    TDebuggerLogOptionsPage page;
    page.PropertySheetBroadcast(cmPropertySheetLoad, 0);
    // A result of 0 accepts the text and 1 refuses it. Blanks around a number are tolerated, as "
    // 7 " shows, and 0 is a valid length. 99999999999 is made of digits but exceeds the 32-bit
    // maximum of 2147483647, so it is refused like "abc".
    const struct {
        const char* text;
        qintptr result;
    } cases[] = {{"0", 0}, {"100000", 0}, {" 7 ", 0}, {"-1", 1}, {"abc", 1}, {"", 1}, {"99999999999", 1}, {"1.5", 1}};
    for (const auto& c : cases) {
        // Clears the record for each case, so that the count below is that of one validation: one
        // message when refused, none when accepted.
        kx::DialogScript::clear();
        page.ecLogLength->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), c.result) << c.text;
        EXPECT_EQ(kx::DialogScript::asked().size(), c.result ? 1 : 0) << c.text;
    }
}

TEST_F(DebuggerLogOptionsTest, AProcessPageChangesOnlyThatProcessesMessageKinds)
{
    TProcess* p = debugger.NewProcess();
    ASSERT_NE(p, nullptr);
    // The broadcast parameter is an integer, so the process travels as its address and must stay
    // alive until the save is done.
    const qintptr param = reinterpret_cast<qintptr>(p);
    TDebuggerLogOptionsPage page;
    page.PropertySheetBroadcast(cmPropertySheetLoad, param);
    // Length, limit, clearing and colours belong to the log as a whole, so a process page disables
    // or hides them and leaves the message kinds to edit.
    EXPECT_FALSE(page.ecLogLength->isEnabled());
    EXPECT_FALSE(page.cbUnlimited->isEnabled());
    EXPECT_FALSE(page.cbClearOnStartup->isEnabled());
    EXPECT_TRUE(page.LogColorGroupBox->isHidden());
    page.clbMessageTypes->item(0)->setCheckState(Qt::Unchecked);
    page.PropertySheetBroadcast(cmPropertySheetSave, param);
    // The process has options apart from the global ones: the save must change the former and
    // leave the latter alone.
    EXPECT_FALSE(DebugMgr().FindProcessOptions(p).LogBPMessages());
    EXPECT_TRUE(DebugMgr().Options().LogBPMessages());
    // Breakpoint entries of that process are left out; of others, kept.
    DebugMgr().AddLogStr(QStringLiteral("bp of p"), litBreakpoint, p);
    // Without a process the global options decide, and these still admit breakpoint entries. The
    // entry for p was dropped, so this one is at index 0.
    DebugMgr().AddLogStr(QStringLiteral("bp"), litBreakpoint);
    ASSERT_EQ(DebugMgr().Log().size(), 1);
    EXPECT_EQ(DebugMgr().Log()[0].Text, QStringLiteral("bp"));
}

TEST_F(DebuggerLogOptionsTest, DialogNamesAllProcessesAndSavesOnlyOnOk)
{
    {
        DebugLogOptDlg::TDebuggerLogOptDialog dlg(nullptr);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Debugger Event Log Properties"));
    }
    // The caption depends on whether processes exist when the dialog is made, so one is started
    // between the two dialogs.
    debugger.NewProcess();
    {
        DebugLogOptDlg::TDebuggerLogOptDialog dlg(nullptr);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Debugger Event Log Properties (all processes)"));
    }
    const std::int32_t before = DebugMgr().Options().LogLength();
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    // The edit field is looked up by its object name, which therefore has to stay "ecLogLength".
    cancel.onForm = [](QWidget* form) { form->findChild<QLineEdit*>(QStringLiteral("ecLogLength"))->setText("77"); };
    kx::DialogScript::push(cancel);
    EXPECT_FALSE(DebugLogOptDlg::TDebuggerLogOptDialog::Edit(nullptr));
    EXPECT_EQ(DebugMgr().Options().LogLength(), before);

    // A refused value keeps the dialog open; it then ends with Cancel.
    kx::DialogAnswer bad = cancel;
    // The copy keeps mrCancel as its result, which ends the dialog after validation has refused
    // "x" and the press of OK has not closed it.
    bad.onForm = [](QWidget* form) { form->findChild<QLineEdit*>(QStringLiteral("ecLogLength"))->setText("x"); };
    bad.press = QStringList{QStringLiteral("OKButton")};
    kx::DialogScript::push(bad);
    EXPECT_FALSE(DebugLogOptDlg::TDebuggerLogOptDialog::Edit(nullptr));
    EXPECT_EQ(DebugMgr().Options().LogLength(), before);

    // Copied from the cancelling answer, so it types 77 as well. Here the pressed OK button passes
    // validation and closes the dialog, and Edit returns true although the fallback result is
    // mrCancel.
    kx::DialogAnswer ok = cancel;
    ok.press = QStringList{QStringLiteral("OKButton")};
    kx::DialogScript::push(ok);
    EXPECT_TRUE(DebugLogOptDlg::TDebuggerLogOptDialog::Edit(nullptr));
    EXPECT_EQ(DebugMgr().Options().LogLength(), 77);
}

TEST_F(DebuggerLogOptionsTest, UnitRegistersThePage)
{
    DebuggerLogOptions::initialization();
    EXPECT_TRUE(kx::registeredPropertySheets().contains(TDebuggerLogOptionsPage::ClassName));
    DebuggerLogOptions::finalization();
    EXPECT_FALSE(kx::registeredPropertySheets().contains(TDebuggerLogOptionsPage::ClassName));
}
