// The FPU view: for the current thread of the stopped debuggee, the eight
// x87 registers (floating point or MMX), the control, status and tag words
// with their flags, the last instruction and operand pointers, and the XMM
// registers with MXCSR; zero, empty, change and toggle write the change back
// into the thread's context.  Both context layouts: the 32-bit x87 save
// area, and the FXSAVE area of the 64-bit debuggees (process types 7, 11, 12).
#pragma once

#include "win32debugextras/Export.h"

#include "hostdebugkernel/Discomp.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class TDebugger;

namespace FpuView {

// Where a layout keeps the x87 state in a thread context.
struct WIN32DEBUGEXTRAS_EXPORT TFpuLayout {
    bool X64 = false;
    int ControlWord, StatusWord, TagWord, InstructionPointer, OperandPointer, Registers;
    int WordSize;    // 2 (FXSAVE) or 4 (32-bit save area)
    int SlotSize;    // 16 or 10
    int ContextSize; // the context bytes the layout needs
    static TFpuLayout ForProcType(std::uint8_t ProcType);
    std::uint16_t Word(const QByteArray& Context, int Offset) const;
    void SetWord(QByteArray& Context, int Offset, std::uint16_t Value) const;
    std::uint32_t Pointer(const QByteArray& Context, int Offset) const;
};
// Process types whose context carries the FXSAVE layout.
bool IsFxSaveProcType(std::uint8_t ProcType);

class TFPUWindow;

class TDbkFPUStatusFlags final : public TFPUStatusFlags {
public:
    explicit TDbkFPUStatusFlags(TFPUWindow* Window) : window_(Window) {}
    void Update() override;

private:
    TFPUWindow* window_;
};
class TDbkFPUControlFlags final : public TFPUControlFlags {
public:
    explicit TDbkFPUControlFlags(TFPUWindow* Window) : window_(Window) {}
    void Update() override;

private:
    TFPUWindow* window_;
};
class TDbkFPURegs final : public TFPURegs {
public:
    explicit TDbkFPURegs(TFPUWindow* Window) : window_(Window) {}
    void Update() override;

private:
    TFPUWindow* window_;
};
class TDbkXMMRegs final : public TXMMRegs {
public:
    explicit TDbkXMMRegs(TFPUWindow* Window) : window_(Window) {}
    void Update() override;

private:
    TFPUWindow* window_;
};

enum TMMXSupported { msUnknown, msSupported, msNotSupported };
// Whether the processor the IDE runs on has MMX (CPUID leaf 1, EDX bit 23).
WIN32DEBUGEXTRAS_EXPORT bool HostHasMMX();

// The selectable rows of the register pane.
enum TFpuRow : int { frST0 = 0, frControl = 8, frStatus = 9, frTag = 10 };
// The panes.
enum TFpuPane : int { fpRegisters, fpControlFlags, fpStatusFlags, fpXmm };

class WIN32DEBUGEXTRAS_EXPORT TFPUWindow : public QWidget {
public:
    explicit TFPUWindow(QWidget* Parent = nullptr);
    ~TFPUWindow() override;

    static inline const QString DesktopSection = QStringLiteral("FPUWindow");

    void FormShow();
    void FormHide();
    void CurrentDebuggerChanged();
    // Takes the editor font's name and size (at creation and whenever the
    // option changes).
    void UpdateEditorFont();
    void InternalUpdate();
    bool Disabled() const { return FDisabled; }
    // Stopped: a debugger with a current process in state 3, 4, 5 or 7.
    bool Stopped() const;
    std::uint8_t LayoutProcType() const { return FLayoutProcType; }
    TFpuLayout Layout() const { return TFpuLayout::ForProcType(FLayoutProcType); }

    // The current thread's context as last read (empty without one).
    const QByteArray& Context() const { return FContext; }
    // Reads the context again (false without a stopped current thread).
    bool ReadContext();

    // Register commands on the selected register row (TFpuRow, 0..10).
    void ZeroRegister(int Row);
    void EmptyRegister(int Row);
    // Change asks for the value with the input dialog; ChangeRegisterTo
    // takes the text.  A value that does not parse or is longer than the
    // register is refused with a message; nothing is written then.
    void ChangeRegister(int Row);
    bool ChangeRegisterTo(int Row, const QString& Text);
    // Counts the flag row's field up by one within its mask.
    void ToggleFlag(TFpuPane Pane, int Row);
    // XMM rows 0..15 the registers, 16 MXCSR.
    void ZeroXmm(int Row);
    void ChangeXmm(int Row);
    bool ChangeXmmTo(int Row, const QString& Text);

    // Display settings of the register pane.
    void SetRegisterKind(int Kind);
    void SetFPUDisplayType(int Type);
    void SetRadix(int Radix);
    void SetXmmDisplayType(int Type);
    int RegisterKind() const { return DbkFPURegisters->RegisterKind; }
    TMMXSupported MMXSupported();

    // The menus' states for the selected rows (as they are popped up).
    void RegistersMenuPopup(int Row);
    void FlagsMenuPopup();
    void XmmMenuPopup();
    QMenu* RegistersMenu() const { return FRegistersMenu; }
    QMenu* XmmMenu() const { return FXmmMenu; }
    QAction* Action(const char* Name) const;

    // The main menu's pane moves: left, right, up, down from the focused pane.
    enum TPaneMove { pmLeft, pmRight, pmUp, pmDown };
    void MovePane(TPaneMove Move);
    TFpuPane FocusedPane() const { return FFocusedPane; }
    void FocusPane(TFpuPane Pane);
    // Copy puts the focused pane's selected row on the clipboard.
    bool EditAction(int Action);
    unsigned GetEditState() const;

    QString PointerLine() const { return FPointerLine; }
    QString Caption() const { return windowTitle(); }
    // The flag pane's hint at a point of the pane (empty outside the rows).
    static QString FlagHint(const TFPUFlags& Flags, int Y);

    void SaveWindowState(const QString& DesktopFile) const;
    void LoadWindowState(const QString& DesktopFile);
    int RegisterPaneWidth() const;
    int FlagPaneWidth() const;

    std::unique_ptr<TDbkFPUStatusFlags> DbkFPUStatusFlags;
    std::unique_ptr<TDbkFPUControlFlags> DbkFPUControlFlags;
    std::unique_ptr<TDbkFPURegs> DbkFPURegisters;
    std::unique_ptr<TDbkXMMRegs> DbkXMMRegisters;
    // The panes' rows as drawn.
    QListWidget* RegisterView() const { return FRegisterView; }
    QListWidget* ControlFlagsView() const { return FControlView; }
    QListWidget* StatusFlagsView() const { return FStatusView; }
    QListWidget* XmmView() const { return FXmmView; }

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    bool writeContext();
    void refreshViews();
    Debug::TThread* currentThread() const;

    int FPUDisplayAsType = vtLongDoubles;
    int MMXDisplayAsType = vtBytes;
    TMMXSupported FMMXSupported = msUnknown;
    bool FDisabled = true;
    TDebugger* FDebugger = nullptr;
    std::uint8_t FLayoutProcType = 0;
    QByteArray FContext;
    QString FPointerLine;
    QLabel* FPointerLabel = nullptr;
    QListWidget* FRegisterView = nullptr;
    QListWidget* FControlView = nullptr;
    QListWidget* FStatusView = nullptr;
    QListWidget* FXmmView = nullptr;
    QWidget* FRightPanel = nullptr;
    QMenu* FRegistersMenu = nullptr;
    QMenu* FFlagsMenu = nullptr;
    QMenu* FXmmMenu = nullptr;
    QList<std::function<void()>> FShowCookies;
    int FEditorFontCookie = 0;
    TFpuPane FFocusedPane = fpRegisters;
};

void initialization();
void finalization();

} // namespace FpuView
