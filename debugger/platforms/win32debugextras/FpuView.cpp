// The FPU view: models filled from the thread context, the panes, and the
// register commands that write the context back.
#include "win32debugextras/FpuView.h"

#include "hostdebugkernel/CPUParse.h"
#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/ContextX86.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditorFont.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace FpuView {

// The class library's prefix of hexadecimal numbers.
static const QString kHexDisplayPrefix = QStringLiteral("$");
static const QString kDisabledText = QStringLiteral("<disabled>");
// Geometry that FlagHint uses to turn a vertical position into a flag row: rows start at 2 and are
// 14 high.
static constexpr int kFlagRowHeight = 14;
static constexpr int kFlagFirstRow = 2;

// These processor types use the FXSAVE register layout. Other values, including the 0 stored when
// there is no debugger, get the older x87 layout.
bool IsFxSaveProcType(std::uint8_t ProcType) { return ProcType == 7 || ProcType == 11 || ProcType == 12; }

// Gives the offsets and sizes that the code needs to read either context format. In the FXSAVE
// form the words are 2 bytes wide and a 10-byte register sits in a 16-byte slot; in the older form
// the words take 4 bytes and the registers are packed 10 bytes apart.
TFpuLayout TFpuLayout::ForProcType(std::uint8_t ProcType)
{
    TFpuLayout l;
    l.X64 = IsFxSaveProcType(ProcType);
    if (l.X64) {
        l.ControlWord = ctx64::ControlWord;
        l.StatusWord = ctx64::StatusWord;
        l.TagWord = ctx64::TagWord;
        l.InstructionPointer = ctx64::ErrorOffset;
        l.OperandPointer = ctx64::DataOffset;
        l.Registers = ctx64::FloatRegisters;
        l.WordSize = 2;
        l.SlotSize = 16;
        l.ContextSize = ctx64::kSize;
    } else {
        l.ControlWord = ctx86::ControlWord;
        l.StatusWord = ctx86::StatusWord;
        l.TagWord = ctx86::TagWord;
        l.InstructionPointer = ctx86::ErrorOffset;
        l.OperandPointer = ctx86::DataOffset;
        l.Registers = ctx86::RegisterArea;
        l.WordSize = 4;
        l.SlotSize = 10;
        l.ContextSize = ctx86::kSize;
    }
    return l;
}

std::uint16_t TFpuLayout::Word(const QByteArray& Context, int Offset) const
{
    // The abridged tag of the FXSAVE area is one byte.
    if (X64 && Offset == TagWord) return ctx64::Get<std::uint8_t>(Context, Offset);
    // Reads 16 bits even where the field is 4 bytes wide; SetWord keeps the other half intact.
    return ctx64::Get<std::uint16_t>(Context, Offset);
}

// Writes a word without touching its neighbours. In the 4-byte form the upper half is kept, so
// storing 0 over 0xFFFF027F gives 0xFFFF0000. The abridged tag is cut to one byte, because a wider
// write would spill into the next field.
void TFpuLayout::SetWord(QByteArray& Context, int Offset, std::uint16_t Value) const
{
    if (X64 && Offset == TagWord) ctx64::Put<std::uint8_t>(Context, Offset, static_cast<std::uint8_t>(Value));
    else if (WordSize == 4)
        ctx64::Put<std::uint32_t>(Context, Offset, (ctx64::Get<std::uint32_t>(Context, Offset) & 0xFFFF0000u) | Value);
    else ctx64::Put<std::uint16_t>(Context, Offset, Value);
}

// Takes 32 bits in both layouts, so the pointer line shows offsets of at most eight hexadecimal
// digits.
std::uint32_t TFpuLayout::Pointer(const QByteArray& Context, int Offset) const
{
    return ctx64::Get<std::uint32_t>(Context, Offset);
}

// Asks the processor running this program, not the debugged process. CPUID leaf 1 reports MMX in
// bit 23 of EDX; builds for other architectures answer false.
bool HostHasMMX()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid answers 0 when the processor has no CPUID or no leaf 1.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (d >> 23) & 1;
#else
    return false;
#endif
}

// --- models -----------------------------------------------------------------------

void TDbkFPUStatusFlags::Update()
{
    // Reads the window's cached context, so ReadContext must have run first; the other two models
    // based on the context depend on the same order.
    FlagWord = window_->Layout().Word(window_->Context(), window_->Layout().StatusWord);
}

void TDbkFPUControlFlags::Update()
{
    FlagWord = window_->Layout().Word(window_->Context(), window_->Layout().ControlWord);
}

void TDbkFPURegs::Update()
{
    const TFpuLayout l = window_->Layout();
    Layout = l.X64 ? 2 : 1;
    // Copies the eight register slots: 8 * 16 = 128 bytes for FXSAVE, 8 * 10 = 80 for the older
    // form. The cap of 128 bounds the copy in both cases.
    Registers = window_->Context().mid(l.Registers, 8 * l.SlotSize).left(128);
    ControlWord = l.Word(window_->Context(), l.ControlWord);
    StatusWord = l.Word(window_->Context(), l.StatusWord);
    TagWord = l.Word(window_->Context(), l.TagWord);
}

// Asks the thread directly, because the XMM block is not taken from the window's context. If the
// thread is missing or the read fails, the previous block stays on display.
void TDbkXMMRegs::Update()
{
    TProcess* p = DebugMgr().CurrentProcess();
    Debug::TThread* t = p ? p->CurrentThread() : nullptr;
    TOTAXMMRegs block;
    if (t && t->GetOTAXMMRegisters(block)) Block = block;
}

// --- the window ---------------------------------------------------------------------

namespace {

// Subscribes a handler and returns a function that undoes it. The returned function keeps a
// reference to the event, so the event must outlive it.
template <class Event, class Handler>
std::function<void()> subscribeFpu(Event& event, Handler handler)
{
    const int cookie = event.Add(handler);
    return [&event, cookie] { event.Remove(cookie); };
}

QListWidget* newPane(const char* Name, int HelpContext, QWidget* Parent)
{
    auto* v = new QListWidget(Parent);
    v->setObjectName(QString::fromLatin1(Name));
    v->setProperty("HelpContext", HelpContext);
    // With this policy Qt emits customContextMenuRequested, which the constructor connects to the
    // popup menus.
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    return v;
}

} // namespace

// Builds the panes, menus and models. Data then flows one way: InternalUpdate fills the models
// from the stopped thread, and refreshViews copies their rows into the lists. Commands run the
// other way: they read a fresh context or XMM block, change one item, write the whole back and
// trigger another update.
TFPUWindow::TFPUWindow(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FPUWindow"));
    setWindowTitle(QStringLiteral("FPU"));
    resize(458, 318);
    // The models get a pointer to this window and read its context through it. They must exist
    // before refreshViews runs at the end of the constructor.
    DbkFPUStatusFlags = std::make_unique<TDbkFPUStatusFlags>(this);
    DbkFPUControlFlags = std::make_unique<TDbkFPUControlFlags>(this);
    DbkFPURegisters = std::make_unique<TDbkFPURegs>(this);
    DbkXMMRegisters = std::make_unique<TDbkXMMRegs>(this);

    FPointerLabel = new QLabel(this);
    FRegisterView = newPane("FPURegisterView", 5650, this);
    FXmmView = newPane("XMMRegisterView", 5653, this);
    FControlView = newPane("FPUControlFlagsView", 5651, this);
    FStatusView = newPane("FPUStatusFlagsView", 5652, this);
    FStatusView->setFixedWidth(59);
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(FRegisterView);
    left->addWidget(FXmmView);
    auto* leftBox = new QWidget;
    auto* leftLayout = new QVBoxLayout(leftBox);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(FPointerLabel);
    leftLayout->addWidget(left);
    FRightPanel = new QWidget;
    FRightPanel->setObjectName(QStringLiteral("RightPanel"));
    FRightPanel->resize(121, FRightPanel->height());
    auto* rightLayout = new QHBoxLayout(FRightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(FControlView);
    rightLayout->addWidget(FStatusView);
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(leftBox);
    main->addWidget(FRightPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);

    auto add = [this](QMenu* menu, const char* name, const char* caption, int help, std::function<void()> f) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        // The object name is the key by which Action finds the item later, so it must match the
        // names used in the popup handlers.
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("HelpContext", help);
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    // Makes an item checkable but does not group it. The popup handlers set the marks afresh from
    // the model before the menu appears, which keeps one choice marked.
    auto radio = [&](QMenu* menu, const char* name, const char* caption, int help, std::function<void()> f) {
        QAction* a = add(menu, name, caption, help, std::move(f));
        a->setCheckable(true);
        return a;
    };
    // The menu handlers below capture this helper by copy, since the local variable is gone when
    // they run. The row is read at that moment and is -1 when nothing is current, which the
    // commands reject.
    auto selectedRow = [](QListWidget* v) { return v->currentRow(); };
    FRegistersMenu = new QMenu(this);
    FRegistersMenu->setProperty("HelpContext", 5655);
    add(FRegistersMenu, "ZeroItem", "&Zero", 5660, [=, this] { ZeroRegister(selectedRow(FRegisterView)); });
    add(FRegistersMenu, "EmptyItem", "&Empty", 5661, [=, this] { EmptyRegister(selectedRow(FRegisterView)); });
    add(FRegistersMenu, "ChangeItem", "&Change...", 5662, [=, this] { ChangeRegister(selectedRow(FRegisterView)); });
    QMenu* displayAs = FRegistersMenu->addMenu(QStringLiteral("Display &As"));
    displayAs->menuAction()->setObjectName(QStringLiteral("DisplayAsItem"));
    radio(displayAs, "BytesItem", "&Bytes", 5664, [this] { SetFPUDisplayType(vtBytes); });
    radio(displayAs, "WordsItem", "&Words", 5665, [this] { SetFPUDisplayType(vtWords); });
    radio(displayAs, "DWordsItem", "&DWords", 5666, [this] { SetFPUDisplayType(vtDWords); });
    radio(displayAs, "QWordsItem", "&QWords", 5667, [this] { SetFPUDisplayType(vtQWords); });
    radio(displayAs, "LongDoublesItem", "&Long Doubles", 5668, [this] { SetFPUDisplayType(vtLongDoubles); });
    QMenu* radix = FRegistersMenu->addMenu(QStringLiteral("&Radix"));
    radix->menuAction()->setObjectName(QStringLiteral("RadixItem"));
    radio(radix, "BinaryItem", "&Binary", 5674, [this] { SetRadix(rxBinary); });
    radio(radix, "UnsignedItem", "&Unsigned Decimal", 5675, [this] { SetRadix(rxUnsigned); });
    radio(radix, "SignedItem", "&Signed Decimal", 5676, [this] { SetRadix(rxSigned); });
    radio(radix, "HexItem", "&Hexadecimal", 5677, [this] { SetRadix(rxHex); });
    QMenu* show = FRegistersMenu->addMenu(QStringLiteral("&Show"));
    show->menuAction()->setObjectName(QStringLiteral("ShowItem"));
    radio(show, "FloatItem", "&Floating Point Registers", 5670, [this] { SetRegisterKind(0); });
    radio(show, "MMXItem", "MM&X Registers", 5671, [this] { SetRegisterKind(1); });
    connect(FRegistersMenu, &QMenu::aboutToShow, this, [this] { RegistersMenuPopup(FRegisterView->currentRow()); });

    FFlagsMenu = new QMenu(this);
    add(FFlagsMenu, "ToggleFlagItem", "&Toggle Flag", 5672, [this] {
        // Both flag lists share this menu. The focus decides which word is changed, with the
        // control flags as the fallback when the status list does not have it.
        const bool status = FStatusView->hasFocus();
        ToggleFlag(status ? fpStatusFlags : fpControlFlags,
                   status ? FStatusView->currentRow() : FControlView->currentRow());
    });
    connect(FFlagsMenu, &QMenu::aboutToShow, this, [this] { FlagsMenuPopup(); });

    FXmmMenu = new QMenu(this);
    add(FXmmMenu, "XmmZeroItem", "&Zero", 5780, [this] { ZeroXmm(FXmmView->currentRow()); });
    add(FXmmMenu, "XmmChangeItem", "&Change...", 5781, [this] { ChangeXmm(FXmmView->currentRow()); });
    QMenu* xmmAs = FXmmMenu->addMenu(QStringLiteral("&Display As"));
    xmmAs->menuAction()->setObjectName(QStringLiteral("XmmDisplayAsItem"));
    const std::pair<const char*, int> xmmTypes[] = {
        {"&Bytes", vtBytes},     {"&Words", vtWords},     {"&DWords", vtDWords},  {"&QWords", vtQWords},
        {"DQW&ords", vtDQWords}, {"&Singles", vtSingles}, {"Do&ubles", vtDoubles}};
    // Help contexts run on in table order, from 5783 for Bytes to 5789 for Doubles, so reordering
    // the table also moves the help topics.
    int help = 5783;
    for (const auto& [caption, type] : xmmTypes) {
        // The items share one object name and differ in the type stored as their data, which
        // XmmMenuPopup compares with the model.
        QAction* a = radio(xmmAs, "XmmTypeItem", caption, help++, [this, t = type] { SetXmmDisplayType(t); });
        a->setData(type);
    }
    connect(FXmmMenu, &QMenu::aboutToShow, this, [this] { XmmMenuPopup(); });

    // A selection change marks its pane as the focused one, which MovePane and EditAction then
    // start from.
    for (auto [view, pane] : {std::pair{FRegisterView, fpRegisters}, std::pair{FControlView, fpControlFlags},
                              std::pair{FStatusView, fpStatusFlags}, std::pair{FXmmView, fpXmm}})
        connect(view, &QListWidget::itemSelectionChanged, this, [this, p = pane] { FFocusedPane = p; });
    // For a scroll area Qt reports the position in viewport coordinates, so the viewport does the
    // mapping here and in the connections below.
    connect(FRegisterView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FRegistersMenu->popup(FRegisterView->viewport()->mapToGlobal(p)); });
    connect(FControlView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FFlagsMenu->popup(FControlView->viewport()->mapToGlobal(p)); });
    connect(FStatusView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FFlagsMenu->popup(FStatusView->viewport()->mapToGlobal(p)); });
    connect(FXmmView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FXmmMenu->popup(FXmmView->viewport()->mapToGlobal(p)); });
    UpdateEditorFont();
    FEditorFontCookie = EditorFontChanged().Add([this] { UpdateEditorFont(); });
    refreshViews();
}

// Handlers that captured this window must be gone before it is. During the base destructor the
// hideEvent override is no longer reached, so the subscriptions are dropped here by an explicit
// FormHide.
TFPUWindow::~TFPUWindow()
{
    EditorFontChanged().Remove(FEditorFontCookie);
    FormHide();
}

void TFPUWindow::UpdateEditorFont()
{
    const TFont editor = EditorFont();
    QFont f = font();
    f.setFamily(editor.Name);
    // A size of 0 or less keeps the window's present point size and takes over just the font
    // family.
    if (editor.Size > 0) f.setPointSize(editor.Size);
    setFont(f);
}

void TFPUWindow::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FormShow();
}

void TFPUWindow::hideEvent(QHideEvent* Event)
{
    FormHide();
    QWidget::hideEvent(Event);
}

// Subscribes to the debugger events while the window is shown, so a hidden window does no reading.
void TFPUWindow::FormShow()
{
    // A show event can arrive again without a hide that cleared the list. A second round of
    // subscriptions would update the window twice for one event.
    if (!FShowCookies.isEmpty()) return;
    TDebuggerMgr& mgr = DebugMgr();
    for (std::int32_t state : {psRunning, psStopped, psException, psBreakpoint})
        FShowCookies << subscribeFpu(mgr.GetProcessEvent(state), [this](TProcess*) { InternalUpdate(); });
    FShowCookies << subscribeFpu(mgr.ThreadStateChanged, [this](Debug::TThread*, std::int32_t) { InternalUpdate(); })
                 << subscribeFpu(mgr.CurrentThreadChanged, [this](Debug::TThread*) { InternalUpdate(); })
                 << subscribeFpu(mgr.CurrentProcessChanged, [this](TProcess*) { CurrentDebuggerChanged(); })
                 << subscribeFpu(mgr.CurrentDebuggerChanged, [this] { CurrentDebuggerChanged(); });
    // Catches up with whatever changed while the window was not subscribed.
    CurrentDebuggerChanged();
}

// Clearing the list makes a second call harmless, such as the one from the destructor after the
// window was hidden.
void TFPUWindow::FormHide()
{
    for (auto& remove : FShowCookies) remove();
    FShowCookies.clear();
}

// Caches the debugger and processor type of the current process. The register layout is set even
// when the process is running, so the rows have the right form before the first context is read.
void TFPUWindow::CurrentDebuggerChanged()
{
    TProcess* p = DebugMgr().CurrentProcess();
    FDebugger = p ? p->Debugger() : nullptr;
    // A non-null FDebugger implies a non-null process, so this one test covers both.
    FLayoutProcType = FDebugger ? p->GetProcType() : 0;
    DbkFPURegisters->Layout = IsFxSaveProcType(FLayoutProcType) ? 2 : 1;
    InternalUpdate();
}

// The process must still belong to the cached debugger. After a switch to another debugger this
// stays false until CurrentDebuggerChanged runs, so a context is not decoded with the old
// processor type.
bool TFPUWindow::Stopped() const
{
    TProcess* p = DebugMgr().CurrentProcess();
    return FDebugger && p && p->Debugger() == FDebugger && IsStoppedState(p->State());
}

Debug::TThread* TFPUWindow::currentThread() const
{
    TProcess* p = DebugMgr().CurrentProcess();
    return p ? p->CurrentThread() : nullptr;
}

// Refreshes FContext from the current thread. On failure it is emptied and false is returned, and
// the register commands then stop before they touch its bytes.
bool TFPUWindow::ReadContext()
{
    Debug::TThread* t = Stopped() ? currentThread() : nullptr;
    TThreadContext c;
    if (!t || !t->GetContext(c)) {
        FContext.clear();
        return false;
    }
    FContext = c.Registers;
    const int need = Layout().ContextSize;
    // Pads a short context with zeros up to the full layout size, so the fixed offsets used by the
    // commands stay inside the buffer.
    if (FContext.size() < need) FContext.append(QByteArray(need - FContext.size(), '\0'));
    return true;
}

// Sends the whole cached context back, so a command must call ReadContext just before its change;
// otherwise stale values would overwrite other registers. The update afterwards reads the thread
// again, so the panes show what it really holds even if the write failed.
bool TFPUWindow::writeContext()
{
    Debug::TThread* t = Stopped() ? currentThread() : nullptr;
    if (!t) return false;
    TThreadContext c;
    c.CurAddr = t->GetCurAddr();
    c.Registers = FContext;
    const bool ok = t->SetContext(c);
    InternalUpdate();
    return ok;
}

// Refreshes models, pointer line and panes. When the process is not stopped, the last values stay
// visible and the title is marked as disabled instead.
void TFPUWindow::InternalUpdate()
{
    const bool disabled = !Stopped();
    FDisabled = disabled;
    if (!disabled) {
        // The context must be read first, since the models below decode it.
        ReadContext();
        DbkFPUStatusFlags->Update();
        DbkFPUControlFlags->Update();
        DbkFPURegisters->Update();
        DbkXMMRegisters->Update();
        const TFpuLayout l = Layout();
        const std::uint32_t ip = l.Pointer(FContext, l.InstructionPointer);
        const std::uint32_t op = l.Pointer(FContext, l.OperandPointer);
        std::uint32_t opcode = 0;
        if (TProcess* p = DebugMgr().CurrentProcess()) {
            // Combines the first two instruction bytes with the first one on top: D9 C0 becomes
            // 0xD9 * 256 + 0xC0 = 0xD9C0. A single byte leaves the low half 0, and an unreadable
            // address gives 0.
            const QByteArray b = p->GetBytes(GetNativeProcAddr(ip, FLayoutProcType), 2);
            if (!b.isEmpty())
                opcode = static_cast<std::uint8_t>(b[0]) * 256u + (b.size() > 1 ? static_cast<std::uint8_t>(b[1]) : 0u);
        }
        // The first arg call replaces all three uses of %1 with the prefix; the second fills %2 to
        // %4. An instruction pointer of 0x401000 thus starts the line with IPTR: $401000.
        FPointerLine = QStringLiteral("IPTR: %1%2 OPCODE: %1%3 OPTR: %1%4")
                           .arg(kHexDisplayPrefix)
                           .arg(QString::number(ip, 16).toUpper(), QString::number(opcode, 16).toUpper(),
                                QString::number(op, 16).toUpper());
    }
    FPointerLabel->setText(FPointerLine);
    setWindowTitle(disabled ? QStringLiteral("%1 %2").arg(QStringLiteral("FPU"), kDisabledText)
                            : QStringLiteral("FPU"));
    refreshViews();
}

// Reuses the existing list items and changes text just where it differs, so the current row
// survives the frequent updates.
void TFPUWindow::refreshViews()
{
    auto fill = [](QListWidget* v, int count, const std::function<QString(int)>& text) {
        const int keep = v->currentRow();
        while (v->count() > count) delete v->takeItem(v->count() - 1);
        while (v->count() < count) v->addItem(QString());
        for (int i = 0; i < count; ++i)
            if (v->item(i)->text() != text(i)) v->item(i)->setText(text(i));
        if (keep >= 0 && keep < count) v->setCurrentRow(keep);
    };
    // Eight data registers are followed by the control, status and tag words.
    fill(FRegisterView, 11, [this](int i) { return DbkFPURegisters->RowText(i); });
    fill(FControlView, DbkFPUControlFlags->Count(), [this](int i) { return DbkFPUControlFlags->RowText(i); });
    fill(FStatusView, DbkFPUStatusFlags->Count(), [this](int i) { return DbkFPUStatusFlags->RowText(i); });
    // Sixteen XMM registers are followed by MxCsr in row 16.
    fill(FXmmView, 17, [this](int i) { return DbkXMMRegisters->RowText(i); });
    // Hints are set after the fill, because the items must exist by then.
    for (int i = 0; i < FControlView->count(); ++i) FControlView->item(i)->setToolTip(DbkFPUControlFlags->Hint(i));
    for (int i = 0; i < FStatusView->count(); ++i) FStatusView->item(i)->setToolTip(DbkFPUStatusFlags->Hint(i));
}

// --- register commands ----------------------------------------------------------

void TFPUWindow::ZeroRegister(int Row)
{
    // The row is tested first, so an invalid one causes no read. A successful read gives the
    // command current values to edit.
    if (Row < 0 || Row > frTag || !ReadContext()) return;
    const TFpuLayout l = Layout();
    if (Row < 8) {
        // Slots are stored in stack order, counted from the top, while tags belong to physical
        // registers. The slot is therefore addressed by Row and the tag by p.
        const int p = DbkFPURegisters->PhysicalRegister(Row);
        std::memset(FContext.data() + l.Registers + Row * l.SlotSize, 0, static_cast<std::size_t>(l.SlotSize));
        const std::uint16_t tag = l.Word(FContext, l.TagWord);
        // The abridged tag has one bit per register, set when it is in use. The full tag has two,
        // where 01 means zero: with p = 3, bits 6 and 7 are cleared and bit 6 is set, so 0xFFFF
        // becomes 0xFF7F.
        l.SetWord(FContext, l.TagWord,
                  l.X64 ? static_cast<std::uint16_t>(tag | (1u << p))
                        : static_cast<std::uint16_t>((tag & ~(3u << (2 * p))) | (1u << (2 * p))));
    } else {
        // Clearing the tag word means different things in the two forms: the abridged one then
        // marks the registers as empty, the full one as valid.
        l.SetWord(FContext, Row == frControl ? l.ControlWord : Row == frStatus ? l.StatusWord : l.TagWord, 0);
    }
    writeContext();
}

// Changes the tag alone and leaves the register's bytes in place. With p = 3 an abridged tag of
// 0xFF becomes 0xF7, and a full tag of 0 becomes 0x00C0, since 11 means empty there.
void TFPUWindow::EmptyRegister(int Row)
{
    if (Row < 0 || Row >= 8 || !ReadContext()) return;
    const TFpuLayout l = Layout();
    const int p = DbkFPURegisters->PhysicalRegister(Row);
    const std::uint16_t tag = l.Word(FContext, l.TagWord);
    l.SetWord(FContext, l.TagWord,
              l.X64 ? static_cast<std::uint16_t>(tag & ~(1u << p)) : static_cast<std::uint16_t>(tag | (3u << (2 * p))));
    writeContext();
}

namespace {

// Parses the user's value for a register of Size bytes; refuses (with a
// message) a value that does not parse or is longer than the register.
bool parseRegisterValue(const QString& Text, std::uint32_t Options, int Type, int Size, QByteArray& Out)
{
    QString error;
    Out = CPUParse(Text, Options, Type, 1024, &error);
    // An empty result stands for failure. Blank input may come without an error text, hence the
    // default message.
    if (Out.isEmpty()) {
        MessageDlg(error.isEmpty() ? QStringLiteral("No value was entered") : error, mtError, mbOK);
        return false;
    }
    // Shorter values are accepted, so callers must copy Out.size() bytes rather than the register
    // size.
    if (Out.size() > Size) {
        MessageDlg(QStringLiteral("The value takes %1 bytes; the register holds %2").arg(Out.size()).arg(Size), mtError,
                   mbOK);
        Out.clear();
        return false;
    }
    return true;
}

bool askValue(QString& Text)
{
    return InputQuery(QStringLiteral("Enter New Value"), QStringLiteral("Enter new value:"), Text);
}

} // namespace

// The row and state are tested before the prompt opens. ChangeRegisterTo tests again, since the
// process may have moved on while the user was typing.
void TFPUWindow::ChangeRegister(int Row)
{
    QString text;
    if (Row >= 0 && Row <= frTag && Stopped() && askValue(text)) ChangeRegisterTo(Row, text);
}

// Returns false when the row, the state or the value is refused, and otherwise the result of the
// write.
bool TFPUWindow::ChangeRegisterTo(int Row, const QString& Text)
{
    if (Row < 0 || Row > frTag || !ReadContext()) return false;
    const TFpuLayout l = Layout();
    const std::uint32_t options = CPUParseOptions({cpoHexPrefix, cpoSigned});
    QByteArray bytes;
    if (Row < 8) {
        const bool mmx = DbkFPURegisters->RegisterKind == 1;
        // MMX input is read in the type now on display and takes integers up to 8 bytes. Floating
        // point input is read as a long double of up to 10 bytes, whatever the display type is.
        const int type = mmx ? DbkFPURegisters->DisplayType : vtLongDoubles;
        if (!parseRegisterValue(Text, mmx ? options | (1u << cpoIntegersOnly) : options, type, mmx ? 8 : 10, bytes))
            return false;
        // A new floating point value also marks its register as in use. The full form uses 00 for
        // valid, so with p = 2 a tag of 0xFFFF becomes 0xFFCF. MMX changes leave the tag as it is.
        if (!mmx) {
            const int p = DbkFPURegisters->PhysicalRegister(Row);
            const std::uint16_t tag = l.Word(FContext, l.TagWord);
            l.SetWord(FContext, l.TagWord,
                      l.X64 ? static_cast<std::uint16_t>(tag | (1u << p))
                            : static_cast<std::uint16_t>(tag & ~(3u << (2 * p))));
        }
        // Replaces just the bytes that were parsed: a 4-byte value leaves bytes 4 to 7 of an MMX
        // register unchanged.
        std::memcpy(FContext.data() + l.Registers + Row * l.SlotSize, bytes.constData(),
                    static_cast<std::size_t>(bytes.size()));
    } else {
        if (!parseRegisterValue(Text, options, vtWords, 2, bytes)) return false;
        std::uint16_t w = 0;
        std::memcpy(&w, bytes.constData(), 2);
        l.SetWord(FContext, Row == frControl ? l.ControlWord : Row == frStatus ? l.StatusWord : l.TagWord, w);
    }
    return writeContext();
}

// Flips the flag in a freshly read word rather than in the model's copy, so other bits that
// changed since the last update are kept. A pane other than the status flags is treated as the
// control flags.
void TFPUWindow::ToggleFlag(TFpuPane Pane, int Row)
{
    const TFPUFlags& flags = Pane == fpStatusFlags ? static_cast<const TFPUFlags&>(*DbkFPUStatusFlags)
                                                   : static_cast<const TFPUFlags&>(*DbkFPUControlFlags);
    if (Row < 0 || Row >= flags.Count() || !ReadContext()) return;
    const TFpuLayout l = Layout();
    const int offset = Pane == fpStatusFlags ? l.StatusWord : l.ControlWord;
    l.SetWord(FContext, offset, TFPUFlags::Toggled(l.Word(FContext, offset), flags.Row(Row)));
    writeContext();
}

void TFPUWindow::ZeroXmm(int Row)
{
    Debug::TThread* t = Stopped() ? currentThread() : nullptr;
    TOTAXMMRegs block;
    // XMM commands bypass FContext. They read the thread's whole XMM block, change one row and
    // write it back, which leaves the other rows as they were.
    if (Row < 0 || Row > 16 || !t || !t->GetOTAXMMRegisters(block)) return;
    if (Row == 16) block.MxCsr = 0;
    else std::memset(block.Regs[Row], 0, 16);
    t->SetOTAXMMRegisters(block);
    InternalUpdate();
}

void TFPUWindow::ChangeXmm(int Row)
{
    QString text;
    if (Row >= 0 && Row <= 16 && Stopped() && askValue(text)) ChangeXmmTo(Row, text);
}

// Works like ChangeRegisterTo, but on the XMM block. It reports false for a refused row, state or
// value and otherwise the result of the write.
bool TFPUWindow::ChangeXmmTo(int Row, const QString& Text)
{
    Debug::TThread* t = Stopped() ? currentThread() : nullptr;
    TOTAXMMRegs block;
    if (Row < 0 || Row > 16 || !t || !t->GetOTAXMMRegisters(block)) return false;
    QByteArray bytes;
    // MxCsr is read as a 4-byte number regardless of the display type; the registers follow the
    // type on display and hold 16 bytes.
    const int type = Row == 16 ? vtDWords : DbkXMMRegisters->DisplayType;
    if (!parseRegisterValue(Text, CPUParseOptions({cpoHexPrefix, cpoSigned}), type, Row == 16 ? 4 : 16, bytes))
        return false;
    if (Row == 16) {
        // Starts from the old value, so bytes the input does not supply are kept.
        std::uint32_t v = block.MxCsr;
        std::memcpy(&v, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        block.MxCsr = v;
    } else {
        std::memcpy(block.Regs[Row], bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    const bool ok = t->SetOTAXMMRegisters(block);
    InternalUpdate();
    return ok;
}

// --- display settings and menus -------------------------------------------------

void TFPUWindow::SetRegisterKind(int Kind)
{
    TDbkFPURegs& r = *DbkFPURegisters;
    // Returning early for the present kind also avoids saving and reloading the display type for
    // nothing.
    if (Kind == r.RegisterKind || Kind < 0 || Kind > 1) return;
    // The two kinds remember their display types separately. The old one must be saved before
    // DisplayType is replaced, so a user who leaves MMX in Words finds Words again on return.
    if (r.RegisterKind == 0) FPUDisplayAsType = r.DisplayType;
    else MMXDisplayAsType = r.DisplayType;
    r.RegisterKind = Kind;
    r.DisplayType = Kind == 0 ? FPUDisplayAsType : MMXDisplayAsType;
    refreshViews();
}

void TFPUWindow::SetFPUDisplayType(int Type)
{
    DbkFPURegisters->DisplayType = Type;
    // Unsigned is not offered for QWords, so choosing QWords moves the radix to Signed. Going back
    // to a smaller type does not restore Unsigned.
    if (Type == vtQWords && DbkFPURegisters->Radix == rxUnsigned) DbkFPURegisters->Radix = rxSigned;
    refreshViews();
}

void TFPUWindow::SetRadix(int Radix)
{
    DbkFPURegisters->Radix = Radix;
    refreshViews();
}

// The type also controls how ChangeXmmTo parses input for the registers.
void TFPUWindow::SetXmmDisplayType(int Type)
{
    DbkXMMRegisters->DisplayType = Type;
    refreshViews();
}

// The processor is asked once and the answer is kept, since it cannot change while the program
// runs.
TMMXSupported TFPUWindow::MMXSupported()
{
    if (FMMXSupported == msUnknown) FMMXSupported = HostHasMMX() ? msSupported : msNotSupported;
    return FMMXSupported;
}

// Finds an item or submenu by object name and returns null when there is no match. The popup
// handlers use the result without a test, so a renamed item must be renamed there too.
QAction* TFPUWindow::Action(const char* Name) const
{
    for (QMenu* m : {FRegistersMenu, FFlagsMenu, FXmmMenu})
        if (QAction* a = m->findChild<QAction*>(QString::fromLatin1(Name))) return a;
    for (QMenu* m : findChildren<QMenu*>())
        if (m->menuAction()->objectName() == QLatin1String(Name)) return m->menuAction();
    return nullptr;
}

// Sets the state of the whole menu from the model just before it opens, including marks that a
// click may have toggled.
void TFPUWindow::RegistersMenuPopup(int Row)
{
    const bool stopped = Stopped();
    const bool mmx = DbkFPURegisters->RegisterKind == 1;
    const int type = DbkFPURegisters->DisplayType;
    const int radix = DbkFPURegisters->Radix;
    Action("ZeroItem")->setEnabled(stopped);
    Action("EmptyItem")->setEnabled(stopped && Row >= 0 && Row < 8);
    Action("ChangeItem")->setEnabled(stopped);
    Action("DisplayAsItem")->setEnabled(stopped);
    const std::pair<const char*, int> types[] = {
        {"BytesItem", vtBytes}, {"WordsItem", vtWords}, {"DWordsItem", vtDWords}, {"QWordsItem", vtQWords}};
    for (const auto& [name, t] : types) {
        // Floating point mode offers Words and Long Doubles; MMX mode offers the four integer
        // types and the radix menu.
        Action(name)->setVisible(mmx || t == vtWords);
        Action(name)->setChecked(type == t);
    }
    Action("LongDoublesItem")->setVisible(!mmx);
    Action("LongDoublesItem")->setChecked(type == vtLongDoubles);
    Action("RadixItem")->setVisible(mmx);
    Action("RadixItem")->setEnabled(stopped);
    const std::pair<const char*, int> radixes[] = {
        {"BinaryItem", rxBinary}, {"UnsignedItem", rxUnsigned}, {"SignedItem", rxSigned}, {"HexItem", rxHex}};
    for (const auto& [name, r] : radixes) Action(name)->setChecked(radix == r);
    // Keeps out the combination that SetFPUDisplayType corrects; SetRadix itself stores what it is
    // given.
    Action("UnsignedItem")->setEnabled(type != vtQWords);
    Action("ShowItem")->setEnabled(stopped);
    Action("FloatItem")->setChecked(!mmx);
    Action("MMXItem")->setChecked(mmx);
    Action("MMXItem")->setEnabled(MMXSupported() == msSupported);
}

void TFPUWindow::FlagsMenuPopup() { Action("ToggleFlagItem")->setEnabled(Stopped()); }

void TFPUWindow::XmmMenuPopup()
{
    const bool stopped = Stopped();
    Action("XmmZeroItem")->setEnabled(stopped);
    Action("XmmChangeItem")->setEnabled(stopped);
    Action("XmmDisplayAsItem")->setEnabled(stopped);
    // The type items share one name, so they are fetched as a list instead of through Action.
    for (QAction* a : FXmmMenu->findChildren<QAction*>(QStringLiteral("XmmTypeItem")))
        a->setChecked(a->data().toInt() == DbkXMMRegisters->DisplayType);
}

QString TFPUWindow::FlagHint(const TFPUFlags& Flags, int Y)
{
    // Integer division rounds toward zero, so without this test a Y of 1 would give row 0. With
    // it, Y = 15 gives 13 / 14 = row 0 and Y = 16 gives row 1.
    if (Y < kFlagFirstRow) return {};
    const int row = (Y - kFlagFirstRow) / kFlagRowHeight;
    return row < Flags.Count() ? Flags.Hint(row) : QString();
}

static QListWidget* paneView(TFPUWindow* W, TFpuPane Pane)
{
    switch (Pane) {
    case fpControlFlags: return W->ControlFlagsView();
    case fpStatusFlags: return W->StatusFlagsView();
    case fpXmm: return W->XmmView();
    default: return W->RegisterView();
    }
}

void TFPUWindow::FocusPane(TFpuPane Pane)
{
    // Set directly, because moving the focus need not change a selection and so may not fire the
    // signal that records the pane.
    FFocusedPane = Pane;
    paneView(this, Pane)->setFocus();
}

// Treats the panes as a grid with the registers above XMM on the left, then the control flags,
// then the status flags. A move past an edge does nothing, and going left from the control flags
// leads to the registers even if the user came from XMM.
void TFPUWindow::MovePane(TPaneMove Move)
{
    const TFpuPane from = FFocusedPane;
    TFpuPane to = from;
    switch (Move) {
    case pmLeft:
        if (from == fpControlFlags) to = fpRegisters;
        else if (from == fpStatusFlags) to = fpControlFlags;
        break;
    case pmRight:
        if (from == fpRegisters || from == fpXmm) to = fpControlFlags;
        else if (from == fpControlFlags) to = fpStatusFlags;
        break;
    case pmUp:
        if (from == fpXmm) to = fpRegisters;
        break;
    case pmDown:
        if (from == fpRegisters) to = fpXmm;
        break;
    }
    if (to != from) FocusPane(to);
}

// Copies the text of the current row in the focused pane. Copy counts as handled even when no row
// is current, and the clipboard is then left alone.
bool TFPUWindow::EditAction(int Action)
{
    // 3: copy (the host's edit actions).
    if (Action != 3) return false;
    QListWidget* v = paneView(this, FFocusedPane);
    if (QListWidgetItem* i = v->currentItem()) QGuiApplication::clipboard()->setText(i->text());
    return true;
}

unsigned TFPUWindow::GetEditState() const
{
    // The bit number equals the action number that EditAction accepts, so the two must change
    // together.
    return 1u << 3; // copy only
}

// The width is that of the right panel, which holds both flag lists, and it is stored under the
// RegisterPane key.
int TFPUWindow::RegisterPaneWidth() const { return FRightPanel->width(); }

int TFPUWindow::FlagPaneWidth() const { return FStatusView->width(); }

void TFPUWindow::SaveWindowState(const QString& DesktopFile) const
{
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(DesktopSection);
    ini.setValue(QStringLiteral("RegisterPane"), RegisterPaneWidth());
    ini.setValue(QStringLiteral("FlagPane"), FlagPaneWidth());
    ini.endGroup();
    // Writes the file at once instead of leaving it to the destructor of QSettings.
    ini.sync();
}

// Restores the two widths. A missing, non-numeric or non-positive entry leaves the present width
// as it is.
void TFPUWindow::LoadWindowState(const QString& DesktopFile)
{
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(DesktopSection);
    bool ok = false;
    const int right = ini.value(QStringLiteral("RegisterPane")).toInt(&ok);
    if (ok && right > 0) FRightPanel->resize(right, FRightPanel->height());
    const int flags = ini.value(QStringLiteral("FlagPane")).toInt(&ok);
    if (ok && flags > 0) FStatusView->setFixedWidth(flags);
    ini.endGroup();
    update();
}

namespace {
kx::RegistrationHandle gView;
} // namespace

// Registers the form under the same section name that SaveWindowState and LoadWindowState use. The
// handle is kept until finalization resets it.
void initialization()
{
    gView = kx::addDesktopForm(QStringLiteral("TFPUWindow"), TFPUWindow::DesktopSection, QStringLiteral("FPUWindow"));
}

void finalization() { gView.reset(); }

} // namespace FpuView
