// The host's edit actions (its Edit menu's Undo, Redo, Cut, Copy, Paste,
// Delete and Select All, by ordinal) and the bits of an edit state, and the
// interface of an object that takes them.  A window whose object answers
// IEditHandler takes the Edit menu's actions while it has the keyboard
// focus (kx::EditMenuAction, hostdesign/EditorSubViews.h):
//
//     class TMyForm : public TDockableToolbarForm, public IEditHandler { ... };
//     HResult TMyForm::QueryInterface(const TGUID& iid, void** obj);  // answers IEditHandler
#pragma once

#include "rtl/Interfaces.h"

enum TEditAction : int {
    eaUndo = 0,
    eaRedo = 1,
    eaCut = 2,
    eaCopy = 3,
    eaPaste = 4,
    eaDelete = 5,
    eaSelectAll = 6,
    eaPrint = 7,
    eaBringToFront = 8,
    eaSendToBack = 9,
    eaAlignToGrid = 10,
};
enum TEditStateBit : unsigned {
    esCanUndo = 1,
    esCanRedo = 2,
    esCanCut = 4,
    esCanCopy = 8,
    esCanPaste = 16,
    esCanDelete = 32,
    esCanEditOle = 64,
    esCanPrint = 128,
    esCanSelectAll = 256,
    esCanCreateTemplate = 512,
};
using TEditState = unsigned;

// Takes the host's edit actions and answers which of them can run.
struct IEditHandler : IInterface {
    KX_INTERFACE(IEditHandler, IInterface, "{5C2E8F41-7A3B-4D69-9E10-B4F6C2D8A753}");
    virtual bool EditAction(int Action) = 0;
    virtual TEditState GetEditState() = 0;
};
