// ZUV forms that live inside Loom windows of the IDE (the form container):
// the designer hook that hands characters, system keys and system commands
// to the surrounding Loom form, cancels its mouse mode when the ZUV form is
// clicked into, and otherwise designs nothing: nothing is selected, no
// component may be inserted.
#pragma once

#include "mdformdesigner/Export.h"

#include "rtl/Interfaces.h"
#include "zuv/Forms.h"

class TCustomForm;

namespace ZuvLoomInterop {

// Message numbers the hook looks for beside the library's own.
enum : unsigned { WM_SYSKEYDOWN = 260, WM_SYSKEYUP = 261, WM_SYSCOMMAND = 274 };
// System commands: close the window, open the window's menu by key.
enum : unsigned { SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100 };

// The Loom form around the sender's window: the control of the topmost
// window above it, when that is a Loom form; null otherwise.
MDFORMDESIGNER_EXPORT ::TCustomForm* LoomHostForm(TZuvObject* Sender);
// With a Loom host form: mouse activation cancels the host's mouse mode
// (answer false); characters, system keys (also keys pressed with Alt)
// and system commands go to the host form (answer true).  Everything else,
// and everything without a host form, answers false.
MDFORMDESIGNER_EXPORT bool HandToLoomHost(TZuvObject* Sender, Zuv::TMessage& Message);

class MDFORMDESIGNER_EXPORT TLoomInteropHelper : public TInterfacedObject, public Zuv::IDesignerHook {
public:
    KX_INTERFACES(Zuv::IDesignerHook)

    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return false; }
    // HandToLoomHost.
    bool IsDesignMsg(TZuvObject* Sender, Zuv::TMessage& Message) override { return HandToLoomHost(Sender, Message); }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return false; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    QString UniqueName(const QString&) override { return {}; }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject*) override {}
};

} // namespace ZuvLoomInterop
