// The FPU view over a thread whose context and XMM block the test holds:
// both layouts by process type, ST(i) to physical register by TOP, zero,
// empty, change and toggle written back, values longer than the register
// refused, the menus' rules, display settings and flag hints.
#include "win32debugextras/FpuView.h"

#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/ContextX86.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditorFont.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using FpuView::TFPUWindow;

namespace {

// Holds the registers the view reads. The getters copy context and xmm out and the setters store
// back what they are given, so a test can prepare a state, act through the view and then look at
// what reached the thread.
class TCtxThread : public TNativeThread {
public:
    using TNativeThread::TNativeThread;
    QByteArray context;
    TOTAXMMRegs xmm;
    // Counts context and XMM writes together. A test that expects no write compares it with 0,
    // which catches even a write that puts back the same bytes.
    int writes = 0;

protected:
    bool DoGetContext(TThreadContext& C) override
    {
        C.Registers = context;
        return true;
    }
    bool DoSetContext(const TThreadContext& C) override
    {
        context = C.Registers;
        ++writes;
        return true;
    }
    bool DoGetOTAXMMRegisters(TOTAXMMRegs& R) override
    {
        R = xmm;
        return true;
    }
    bool DoSetOTAXMMRegisters(const TOTAXMMRegs& R) override
    {
        xmm = R;
        ++writes;
        return true;
    }
};

class TTypedProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // SetUp replaces this with the test parameter before the view exists, because the view's
    // register layout depends on it.
    std::uint8_t procType = 11;

protected:
    std::uint8_t DoGetProcType() override { return procType; }
    // Makes ntfyNewThread create a TCtxThread, which is what permits the static_cast on
    // FindThread(1) in SetUp.
    TThreadClass DoGetThreadClass() override
    {
        return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new TCtxThread(id, p); };
    }
};

class TFpuDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("FPU Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TTypedProcess(d); };
    }
};

// Gives the 80-bit form of a value, 10 bytes. A slot can be wider than that, so comparisons with
// it take the slot's left(10).
QByteArray ext(long double v) { return LongDoubleToExtended(v); }

class FpuViewTest : public ::testing::TestWithParam<std::uint8_t> {
protected:
    // The order matters: process type first, then the thread and a context of the matching size,
    // then the current process and thread in the stopped state, and the view last, so that it
    // opens on a complete, readable session.
    void SetUp() override
    {
        kx::DialogScript::clear();
        process = static_cast<TTypedProcess*>(debugger.NewProcess());
        process->procType = GetParam();
        DebuggerKernel()->ntfyNewThread(process, 1);
        thread = static_cast<TCtxThread*>(process->FindThread(1));
        const FpuView::TFpuLayout l = FpuView::TFpuLayout::ForProcType(GetParam());
        // The buffer must have its full size here, since setSlot copies straight into it at layout
        // offsets and does not grow it. Zeroes mean TOP 0, so ST(i) is physical register i until a
        // test calls setTop.
        thread->context = QByteArray(l.ContextSize, '\0');
        DebugMgr().SetCurrentProcess(process);
        DebugMgr().SetCurrentThread(thread);
        DebugMgr().SetProcessState(process, psStopped);
        view = std::make_unique<TFPUWindow>();
        view->FormShow();
    }
    void TearDown() override
    {
        // The view goes first, while the process and thread it shows still exist. The debugger is
        // unregistered last, after its processes are released and before the fixture destroys it
        // as a member.
        view.reset();
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        DebugMgr().UnregisterDebugger(&debugger);
        kx::DialogScript::clear();
    }
    // Asks the view rather than computing the layout again, so this and the helpers built on it
    // work only between the view's creation in SetUp and its reset in TearDown.
    FpuView::TFpuLayout layout() const { return view->Layout(); }
    bool x64() const { return layout().X64; }
    void setWord(int offset, std::uint16_t v) { layout().SetWord(thread->context, offset, v); }
    std::uint16_t word(int offset) const { return layout().Word(thread->context, offset); }
    // The index is the stack number: slot 0 holds ST(0) whatever TOP is. Only the tag word goes by
    // physical register. The result is the whole slot, including bytes beyond the 80-bit value.
    QByteArray slot(int st) const
    {
        return thread->context.mid(layout().Registers + st * layout().SlotSize, layout().SlotSize);
    }
    // Overwrites just the bytes given and leaves the rest of the slot as it was. The value must
    // not be longer than SlotSize, or it would run into the next slot.
    void setSlot(int st, const QByteArray& bytes)
    {
        std::memcpy(thread->context.data() + layout().Registers + st * layout().SlotSize, bytes.constData(),
                    static_cast<std::size_t>(bytes.size()));
    }
    // TOP sits in bits 11 to 13 of the status word, so 6 becomes 0x3000. The whole word is
    // replaced, which clears the other status flags.
    void setTop(int top) { setWord(layout().StatusWord, static_cast<std::uint16_t>(top << 11)); }

    TFpuDebugger debugger;
    TTypedProcess* process = nullptr;
    TCtxThread* thread = nullptr;
    std::unique_ptr<TFPUWindow> view;
};

} // namespace

TEST_P(FpuViewTest, LayoutFollowsTheProcessType)
{
    // These process types use the 64-bit layout, and other values fall to the x86 one. The suite
    // runs with 6 and 12, one for each side.
    const bool fx = GetParam() == 7 || GetParam() == 11 || GetParam() == 12;
    EXPECT_EQ(x64(), fx);
    EXPECT_EQ(view->DbkFPURegisters->Layout, fx ? 2 : 1);
    EXPECT_EQ(layout().Registers, fx ? ctx64::FloatRegisters : ctx86::RegisterArea);
    setSlot(0, ext(1.5L));
    setWord(layout().ControlWord, 0x037F);
    // The 64-bit layout keeps one bit per register, set when in use, so 0x01 marks register 0. The
    // x86 layout keeps two bits, where 3 is empty and 0 is valid: 0xFFFC has 00 for register 0 and
    // 11 for the other seven.
    setWord(layout().TagWord, fx ? 0x01 : 0xFFFC); // only physical register 0 in use
    view->InternalUpdate();
    EXPECT_EQ(view->DbkFPURegisters->RowText(0), QStringLiteral("ST0 Valid 1.5"));
    EXPECT_EQ(view->DbkFPURegisters->Tag(1), 3);
    EXPECT_EQ(view->DbkFPUControlFlags->FlagWord, 0x037F);
    // Rows 0 to 7 are the ST registers, so row 8 is the first of the control rows below them.
    EXPECT_EQ(view->RegisterView()->item(8)->text(), QStringLiteral("CTRL 037F"));
    EXPECT_FALSE(view->Disabled());
    EXPECT_EQ(view->Caption(), QStringLiteral("FPU"));
}

TEST_P(FpuViewTest, EmptyMarksThePhysicalRegisterOfTheStackSlot)
{
    setTop(6);
    setWord(layout().TagWord, x64() ? 0xFF : 0x0000); // all in use
    view->InternalUpdate();
    // Emptying physical register 1 clears bit 1 in the one-bit form, 0xFF to 0xFD, and sets bits 2
    // and 3 in the two-bit form, 0x0000 to 0x000C.
    view->EmptyRegister(3); // (6 + 3) mod 8 = 1
    if (x64()) {
        EXPECT_EQ(word(layout().TagWord), 0xFD);
    } else {
        EXPECT_EQ(word(layout().TagWord), 0x000C);
    }
    // Tag takes the stack number and does the TOP mapping itself, so it is asked for 3 here and
    // not for physical register 1.
    EXPECT_EQ(view->DbkFPURegisters->Tag(3), 3);
}

TEST_P(FpuViewTest, ZeroChangesOnlyThatRegisterAndTagsItZero)
{
    // Different values in the eight slots make a write to the wrong one visible.
    for (int i = 0; i < 8; ++i) setSlot(i, ext(i + 1));
    setTop(2);
    setWord(layout().TagWord, x64() ? 0x00 : 0xFFFF); // all empty
    view->InternalUpdate();
    const QByteArray before = thread->context;
    view->ZeroRegister(7); // physical (2 + 7) mod 8 = 1
    EXPECT_EQ(slot(7), QByteArray(layout().SlotSize, '\0'));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(slot(i), before.mid(layout().Registers + i * layout().SlotSize, layout().SlotSize));
    // The one-bit form can just say "in use", so bit 1 is set and gives 0x02. The two-bit form has
    // a code for zero, 01, so bits 2 and 3 go from 11 to 01 and 0xFFFF becomes 0xFFF7.
    EXPECT_EQ(word(layout().TagWord), x64() ? 0x02 : 0xFFF7);
    // Outside the registers and the tag nothing changed.
    QByteArray a = thread->context, b = before;
    // Blanks the eight slots and the tag word in both copies, since those were checked above.
    // Whatever still differs afterwards would be a stray write elsewhere in the context.
    for (QByteArray* c : {&a, &b}) {
        c->replace(layout().Registers, 8 * layout().SlotSize, QByteArray(8 * layout().SlotSize, '\0'));
        c->replace(layout().TagWord, 2, QByteArray(2, '\0'));
    }
    EXPECT_EQ(a, b);
    view->ZeroRegister(FpuView::frControl);
    EXPECT_EQ(word(layout().ControlWord), 0);
}

TEST_P(FpuViewTest, ChangeInTheFloatViewSetsTheValueAndTagsItValid)
{
    // Starts with every register marked empty, so the valid tag found below must come from the
    // change itself.
    setWord(layout().TagWord, x64() ? 0x00 : 0xFFFF);
    view->InternalUpdate();
    ASSERT_TRUE(view->ChangeRegisterTo(0, QStringLiteral("-2.25")));
    EXPECT_EQ(slot(0).left(10), ext(-2.25L));
    EXPECT_EQ(view->DbkFPURegisters->Tag(0), 0);
    EXPECT_EQ(view->DbkFPURegisters->RowText(0), QStringLiteral("ST0 Valid -2.25"));
}

TEST_P(FpuViewTest, ChangeInTheMMXViewLeavesTheTag)
{
    setWord(layout().TagWord, x64() ? 0x00 : 0xFFFF);
    view->InternalUpdate();
    view->SetRegisterKind(1);
    view->SetFPUDisplayType(vtWords);
    // The value typed first goes to the highest place: 5 lands in the lowest word and $1234 in the
    // one above it. With the low byte first in each word, the slot begins 05 00 34 12.
    ASSERT_TRUE(view->ChangeRegisterTo(2, QStringLiteral("$1234 5")));
    EXPECT_EQ(slot(2).left(4), QByteArray("\x05\x00\x34\x12", 4));
    // The registers were marked empty beforehand and stay so, unlike a change in the float view,
    // which also tags the register valid.
    EXPECT_EQ(word(layout().TagWord), x64() ? 0x00 : 0xFFFF);
}

TEST_P(FpuViewTest, ValuesLongerThanTheRegisterOrNotParsingAreRefusedAndNothingIsWritten)
{
    view->InternalUpdate();
    view->SetRegisterKind(1);
    view->SetFPUDisplayType(vtBytes);
    const QByteArray before = thread->context;
    const TOTAXMMRegs xmmBefore = thread->xmm;
    struct Case {
        int row;
        bool xmm;
        QString text;
    };
    // The flag picks ChangeXmmTo or ChangeRegisterTo, and the row is counted within that pane. The
    // status row takes words and the MXCSR row dwords, even though both panes are set to bytes.
    const Case cases[] = {
        {0, false, QStringLiteral("1 2 3 4 5 6 7 8 9")},                // 9 bytes into an 8-byte MMX register
        {FpuView::frStatus, false, QStringLiteral("1 2")},              // two words into one
        {0, false, QStringLiteral("zz")},                               // does not parse
        {0, false, QStringLiteral("300")},                              // does not fit a byte
        {3, true, QStringLiteral("1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1")}, // 17 bytes
        {16, true, QStringLiteral("1 2")},                              // two dwords into MXCSR
    };
    view->SetXmmDisplayType(vtBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Taken anew for each case, so that exactly one message has to belong to each refusal.
        const qsizetype asked = kx::DialogScript::asked().size();
        EXPECT_FALSE(c.xmm ? view->ChangeXmmTo(c.row, c.text) : view->ChangeRegisterTo(c.row, c.text));
        EXPECT_EQ(kx::DialogScript::asked().size(), asked + 1); // a message says why
    }
    EXPECT_EQ(thread->context, before);
    EXPECT_EQ(std::memcmp(&thread->xmm, &xmmBefore, sizeof xmmBefore), 0);
    // Equal contents alone would not rule out a write of unchanged data, but the counter does.
    EXPECT_EQ(thread->writes, 0);
}

TEST_P(FpuViewTest, XmmZeroAndChangeWriteTheBlockBack)
{
    // A fill that is not zero lets the later checks tell a cleared register from an untouched
    // neighbour.
    for (int r = 0; r < 16; ++r) std::memset(thread->xmm.Regs[r], 0xAA, 16);
    thread->xmm.MxCsr = 0x1F80;
    view->InternalUpdate();
    view->SetXmmDisplayType(vtDWords);
    ASSERT_TRUE(view->ChangeXmmTo(15, QStringLiteral("1 2 3 $FFFFFFFF")));
    // The array lists the lowest dword first, the reverse of the typed order, because the value
    // typed last is stored lowest. The row text turns it round again and reads as it was typed.
    const std::uint32_t expect[4] = {0xFFFFFFFFu, 3, 2, 1};
    EXPECT_EQ(std::memcmp(thread->xmm.Regs[15], expect, 16), 0);
    EXPECT_EQ(view->XmmView()->item(15)->text(), QStringLiteral("XMM15 00000001 00000002 00000003 FFFFFFFF"));
    // Row 16, after the sixteen XMM registers, is MXCSR. It takes a single dword.
    ASSERT_TRUE(view->ChangeXmmTo(16, QStringLiteral("$1F00")));
    EXPECT_EQ(thread->xmm.MxCsr, 0x1F00u);
    view->ZeroXmm(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(thread->xmm.Regs[0]), 16), QByteArray(16, '\0'));
    EXPECT_EQ(thread->xmm.Regs[1][0], 0xAA);
    view->ZeroXmm(16);
    EXPECT_EQ(thread->xmm.MxCsr, 0u);
}

TEST_P(FpuViewTest, ToggleCountsFieldsUpWithinTheirMasks)
{
    setWord(layout().ControlWord, 0x037F);
    view->InternalUpdate();
    // The 7 is the row in the control flag list, not a bit number. Rounding Control is a two-bit
    // field at bits 10 and 11, so four steps go 1, 2, 3, 0 and return to 0x037F. A fifth adds
    // 0x0400 and gives 0x077F.
    for (int i = 0; i < 4; ++i) view->ToggleFlag(FpuView::fpControlFlags, 7); // Rounding Control
    EXPECT_EQ(word(layout().ControlWord), 0x037F);
    view->ToggleFlag(FpuView::fpControlFlags, 7);
    EXPECT_EQ(word(layout().ControlWord), 0x077F);
    QList<int> tops;
    for (int i = 0; i < 8; ++i) {
        // TOP has three bits, so the eighth step wraps from 7 to 0 and must not carry into bit 14.
        view->ToggleFlag(FpuView::fpStatusFlags, 11); // Top of Stack
        tops << view->DbkFPURegisters->Top();
    }
    EXPECT_EQ(tops, (QList<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    view->ToggleFlag(FpuView::fpStatusFlags, 0);
    // The exact value also shows that the eight TOP steps left no other status bit behind.
    EXPECT_EQ(word(layout().StatusWord), 0x0001);
}

TEST_P(FpuViewTest, MenusFollowTheStateAndTheRegisterKind)
{
    view->InternalUpdate();
    // The popup handler works out the item states for the row it is given, so it has to be called
    // again after a change of row, kind or display type before the actions are read.
    view->RegistersMenuPopup(FpuView::frControl);
    EXPECT_TRUE(view->Action("ZeroItem")->isEnabled());
    EXPECT_FALSE(view->Action("EmptyItem")->isEnabled()); // ST rows only
    EXPECT_FALSE(view->Action("BytesItem")->isVisible());
    EXPECT_TRUE(view->Action("WordsItem")->isVisible());
    EXPECT_TRUE(view->Action("LongDoublesItem")->isVisible());
    EXPECT_TRUE(view->Action("LongDoublesItem")->isChecked());
    EXPECT_FALSE(view->Action("RadixItem")->isVisible());
    // Compared with the host's own answer instead of a fixed value, so the test holds on a machine
    // with or without MMX.
    EXPECT_EQ(view->Action("MMXItem")->isEnabled(), FpuView::HostHasMMX());

    view->SetRegisterKind(1);
    view->RegistersMenuPopup(0);
    EXPECT_TRUE(view->Action("EmptyItem")->isEnabled());
    EXPECT_TRUE(view->Action("BytesItem")->isChecked()); // the MMX view starts with bytes
    EXPECT_FALSE(view->Action("LongDoublesItem")->isVisible());
    EXPECT_TRUE(view->Action("RadixItem")->isVisible());
    view->SetRadix(rxUnsigned);
    // The radix was set to unsigned while the bytes display allowed it. Going to quad words must
    // drop it to signed, or the checked item would be one that is disabled.
    view->SetFPUDisplayType(vtQWords); // unsigned is not offered with quad words
    view->RegistersMenuPopup(0);
    EXPECT_TRUE(view->Action("SignedItem")->isChecked());
    EXPECT_FALSE(view->Action("UnsignedItem")->isEnabled());
    // Each kind keeps its own display type.
    view->SetRegisterKind(0);
    EXPECT_EQ(view->DbkFPURegisters->DisplayType, vtLongDoubles);
    view->SetRegisterKind(1);
    EXPECT_EQ(view->DbkFPURegisters->DisplayType, vtQWords);

    // The state change alone has to disable the view, as no InternalUpdate follows it.
    DebugMgr().SetProcessState(process, psRunning);
    EXPECT_TRUE(view->Disabled());
    EXPECT_EQ(view->Caption(), QStringLiteral("FPU <disabled>"));
    view->RegistersMenuPopup(0);
    view->FlagsMenuPopup();
    view->XmmMenuPopup();
    // The names come from the register, flag and XMM menus, which is why the three popup handlers
    // all run first.
    for (const char* n : {"ZeroItem", "EmptyItem", "ChangeItem", "DisplayAsItem", "ShowItem", "ToggleFlagItem",
                          "XmmZeroItem", "XmmChangeItem", "XmmDisplayAsItem"})
        EXPECT_FALSE(view->Action(n)->isEnabled()) << n;
    view->ZeroRegister(0); // disabled: nothing written
    // The counter has run since SetUp, so this also shows that switching kinds, radix and display
    // types wrote nothing to the thread.
    EXPECT_EQ(thread->writes, 0);
}

TEST_P(FpuViewTest, PointerLineShowsZeroOpcodeForUnreadableMemory)
{
    // The offsets come from the layout in use, and a 32-bit value is stored at them in both
    // layouts. The line shows the pointers in hex without leading zeroes.
    ctx64::Put<std::uint32_t>(thread->context, layout().InstructionPointer, 0x401000);
    ctx64::Put<std::uint32_t>(thread->context, layout().OperandPointer, 0xBEEF);
    view->InternalUpdate();
    EXPECT_EQ(view->PointerLine(), QStringLiteral("IPTR: $401000 OPCODE: $0 OPTR: $BEEF"));
}

TEST_P(FpuViewTest, FlagHintsByRowBand)
{
    const TFPUFlags& status = *view->DbkFPUStatusFlags;
    // Rows begin at 2 and are 14 high. Position 1 lies above the first row, and 2 + 11 * 14 + 13 =
    // 169 is the last position of row 11.
    EXPECT_EQ(TFPUWindow::FlagHint(status, 1), QString());
    EXPECT_EQ(TFPUWindow::FlagHint(status, 2), QStringLiteral("Invalid Operation Exception Flag"));
    EXPECT_EQ(TFPUWindow::FlagHint(status, 2 + 11 * 14 + 13), QStringLiteral("Top of Stack"));
    // The status list has 14 rows, 0 to 13, so 198 is the first position below them and has no
    // hint.
    EXPECT_EQ(TFPUWindow::FlagHint(status, 2 + 14 * 14), QString());
    EXPECT_EQ(TFPUWindow::FlagHint(*view->DbkFPUControlFlags, 2 + 8 * 14), QStringLiteral("Infinity Control"));
}

TEST_P(FpuViewTest, PaneMovesAndCopy)
{
    view->InternalUpdate();
    using M = TFPUWindow::TPaneMove;
    // The flag lists lie to the right of the registers and XMM panes, and XMM lies below the
    // registers. A move with no neighbour in its direction keeps the focus where it is, as left
    // from the registers and down from the control flags do.
    const struct {
        FpuView::TFpuPane from;
        M move;
        FpuView::TFpuPane to;
    } moves[] = {
        {FpuView::fpControlFlags, M::pmLeft, FpuView::fpRegisters},
        {FpuView::fpStatusFlags, M::pmLeft, FpuView::fpControlFlags},
        {FpuView::fpRegisters, M::pmLeft, FpuView::fpRegisters},
        {FpuView::fpRegisters, M::pmRight, FpuView::fpControlFlags},
        {FpuView::fpXmm, M::pmRight, FpuView::fpControlFlags},
        {FpuView::fpControlFlags, M::pmRight, FpuView::fpStatusFlags},
        {FpuView::fpXmm, M::pmUp, FpuView::fpRegisters},
        {FpuView::fpRegisters, M::pmDown, FpuView::fpXmm},
        {FpuView::fpControlFlags, M::pmDown, FpuView::fpControlFlags},
    };
    for (const auto& m : moves) {
        // Sets the start explicitly, so a case does not depend on where the one before it ended.
        view->FocusPane(m.from);
        view->MovePane(m.move);
        EXPECT_EQ(view->FocusedPane(), m.to) << int(m.from) << " " << int(m.move);
    }
    view->FocusPane(FpuView::fpStatusFlags);
    view->StatusFlagsView()->setCurrentRow(11);
    // Action 3 copies the current row as name and value; row 11 is TOP, which is 0 in the zeroed
    // context. Action 4 is not handled here and returns false.
    EXPECT_TRUE(view->EditAction(3));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ST=0"));
    EXPECT_FALSE(view->EditAction(4));
}

// One process type for each layout, so every TEST_P runs twice. The generator gives readable
// suffixes such as ProcType12; to_string takes the byte as an integer and prints digits.
INSTANTIATE_TEST_SUITE_P(Layouts, FpuViewTest, ::testing::Values(std::uint8_t(6), std::uint8_t(12)),
                         [](const auto& info) { return "ProcType" + std::to_string(info.param); });

TEST(FpuViewFontTest, TheWindowTakesTheEditorFontAndFollowsItUntilItIsGone)
{
    // The editor font is shared by the whole test program, so it is kept here and put back at the
    // end. The listener count is likewise a baseline, since others may already be listening.
    const TFont saved = EditorFont();
    const int listeners = EditorFontChanged().Count();
    TFont first;
    first.Name = QStringLiteral("DejaVu Sans Mono");
    first.Size = 13;
    SetEditorFont(first);
    {
        // The inner block ends the window's life before the listener count is checked again.
        TFPUWindow w;
        // At creation: the editor font's name and size, also in the panes.
        EXPECT_EQ(w.font().family(), first.Name);
        EXPECT_EQ(w.font().pointSize(), 13);
        EXPECT_EQ(w.RegisterView()->font().family(), first.Name);
        EXPECT_EQ(w.StatusFlagsView()->font().pointSize(), 13);
        // A changed option reaches the open window.
        TFont second = first;
        second.Name = QStringLiteral("Liberation Mono");
        second.Size = 9;
        SetEditorFont(second);
        EXPECT_EQ(w.font().family(), second.Name);
        EXPECT_EQ(w.font().pointSize(), 9);
        EXPECT_EQ(w.XmmView()->font().family(), second.Name);
        // One listener for the whole window: the panes get the font through it and do not register
        // themselves.
        EXPECT_EQ(EditorFontChanged().Count(), listeners + 1);
    }
    // The window gone, it no longer listens.
    EXPECT_EQ(EditorFontChanged().Count(), listeners);
    SetEditorFont(saved);
    EXPECT_EQ(EditorFont(), saved);
}
