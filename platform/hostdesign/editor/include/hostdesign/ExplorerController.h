// The host's code-explorer plumbing: the editor side an explorer offers
// its controller (IExplorerEditor), the controller a source module hands
// out (IExplorerController), the module's explorer face
// (IExplorerEditModule), the host's base controller TModuleExplorer (one
// model per explorer editor, made by CreateExplorer), the source modules
// by file name that edit views are looked up in, and the parse scheduler
// that runs the explorers' parses on the host's parse thread.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/GraphModel.h"

#include <QHash>
#include <QString>

#include <functional>

class TEditWindow;

struct IExplorerEditor : IInterface {
    KX_INTERFACE(IExplorerEditor, IInterface, "{D2E43D8D-61D1-11D1-AA5F-00C04FB17A72}");
    // Shows a location in the explorer's tree.
    virtual void FocusNode(const IPtr<IGraphLocation>& Location) = 0;
    // The current view's editor interface; null without a view.
    virtual IPtr<IOTAEditView> GetEditView() = 0;
    // The caret's offset in the current view; 0 without a source view.
    virtual int GetCaretOffset() = 0;
    // Shows the text between the two offsets in the current view.
    virtual void ShowText(int Start, int End) = 0;
    virtual void Disable() = 0;
    virtual void Enable() = 0;
};

struct IExplorerEditorFile : IExplorerEditor {
    KX_INTERFACE(IExplorerEditorFile, IExplorerEditor, "{84E08279-8E29-11D2-AB9D-00C04FB16FB3}");
    // The current view's file; empty without a view.
    virtual QString GetFileName() = 0;
    virtual TEditWindow* GetEditWindow() = 0;
};

struct IExplorerController : IInterface {
    KX_INTERFACE(IExplorerController, IInterface, "{2C7E5A13-9B40-4D8F-A6E2-5F1B3C8D0A74}");
    // The model for an explorer editor (the same one until released).
    virtual IPtr<IGraphModel> GetModel(const IPtr<IExplorerEditor>& Editor) = 0;
    virtual void SourceChanged(const IPtr<IExplorerEditor>& Editor) = 0;
    virtual void LocationFocused(const IPtr<IExplorerEditor>& Editor, const IPtr<IGraphModel>& Model,
                                 const IPtr<IGraphLocation>& Location) = 0;
    virtual void CaretLineChanged(const IPtr<IExplorerEditor>& Editor) = 0;
    virtual void VisibleChanged(const IPtr<IExplorerEditor>& Editor, bool Visible) = 0;
    virtual void ReleaseEditor(const IPtr<IExplorerEditor>& Editor) = 0;
    // Jumps between a routine's declaration and its body (56), and to the
    // next place of the routine (57).
    virtual void NavigateFirst(const IPtr<IExplorerEditor>& Editor) = 0;
    virtual void NavigateSecond(const IPtr<IExplorerEditor>& Editor) = 0;
    virtual void DefaultAction(const IPtr<IExplorerEditor>& Editor, const IPtr<IGraphModel>& Model,
                               const IPtr<IGraphLocation>& Location) = 0;
};

// What a source module offers the explorer: its controller and its buffer.
struct IExplorerEditModule : IInterface {
    KX_INTERFACE(IExplorerEditModule, IInterface, "{D7953DD4-D530-4BF2-B99F-5A65088D18C9}");
    virtual IPtr<IExplorerController> GetExplorerController() = 0;
    virtual IPtr<IOTAEditBuffer> GetEditBuffer() = 0;
};

// The host's base controller: one model per explorer editor, attached to
// the editor's module; navigation through the model's positions.
class HOSTDESIGN_EXPORT TModuleExplorer : public TInterfacedObject, public IExplorerController {
public:
    KX_INTERFACES(IExplorerController)
    ~TModuleExplorer() override;
    // The factory slot: a new model.
    virtual IPtr<IModuleExplorer> CreateExplorer() = 0;

    IPtr<IGraphModel> GetModel(const IPtr<IExplorerEditor>& Editor) override;
    void SourceChanged(const IPtr<IExplorerEditor>& Editor) override;
    void LocationFocused(const IPtr<IExplorerEditor>& Editor, const IPtr<IGraphModel>& Model,
                         const IPtr<IGraphLocation>& Location) override;
    void CaretLineChanged(const IPtr<IExplorerEditor>& Editor) override;
    void VisibleChanged(const IPtr<IExplorerEditor>& Editor, bool Visible) override;
    void ReleaseEditor(const IPtr<IExplorerEditor>& Editor) override;
    void NavigateFirst(const IPtr<IExplorerEditor>& Editor) override;
    void NavigateSecond(const IPtr<IExplorerEditor>& Editor) override;
    void DefaultAction(const IPtr<IExplorerEditor>& Editor, const IPtr<IGraphModel>& Model,
                       const IPtr<IGraphLocation>& Location) override;
    // How many models are held (one per editor not yet released).
    int ModelCount() const { return int(FModels.size()); }

private:
    void navigate(const IPtr<IExplorerEditor>& Editor, bool Second);
    QHash<IExplorerEditor*, IPtr<IModuleExplorer>> FModels;
    QHash<IExplorerEditor*, IPtr<IExplorerEditor>> FEditors;
};

// Source modules by file name: what an edit view's module is.  What
// registered itself answers first (a null module takes the name away);
// else the open document module of that file (kx::findModule, compared as
// absolute paths) when it answers IExplorerEditModule, that is when one of
// its module handlers offers an explorer.  A module closed is no longer
// found.  Main thread.
HOSTDESIGN_EXPORT void RegisterSourceModule(const QString& FileName, const IPtr<IInterface>& Module);
HOSTDESIGN_EXPORT IPtr<IInterface> SourceModuleOf(const QString& FileName);
namespace kx {
HOSTDESIGN_EXPORT void clearSourceModules();
// An explorer controller goes (its package withdraws it): whoever shows one
// of its models lets the controller and its models go now, while their
// code is still there.  The handlers hear the controller (main thread).
HOSTDESIGN_EXPORT void withdrawExplorerController(IExplorerController* Controller);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle
addExplorerWithdrawnHandler(std::function<void(IExplorerController*)> Handler);
} // namespace kx

// The host's parse scheduler: an explorer whose module changed tells it,
// and the host's parse thread then parses what changed.  The parse thread
// sets what the call wakes (nothing until it does); callable from any
// thread.
HOSTDESIGN_EXPORT void ParseThreadModified();
// The same for one explorer: its Parse is asked for (once, however often it
// is asked before the parse thread comes to it), then the parse thread is
// woken.  The scheduler keeps the explorer's address only: an explorer
// takes its parses back before it goes (kx::cancelScheduledParses).
HOSTDESIGN_EXPORT void ParseThreadModified(IParsedExplorer* Explorer);
namespace kx {
HOSTDESIGN_EXPORT void setParseThreadWake(std::function<void()> Wake);
// How often ParseThreadModified was called.
HOSTDESIGN_EXPORT int parseThreadModifiedCount();
// The parse thread's turn: runs Parse of every explorer asked for, on the
// calling thread, until none waits; answers how many ran.
HOSTDESIGN_EXPORT int runScheduledParses();
// Takes back the explorer's waiting parse and waits until its running one
// ends (not when called from within that parse).
HOSTDESIGN_EXPORT void cancelScheduledParses(IParsedExplorer* Explorer);
// How many scheduled parses have run to their end.
HOSTDESIGN_EXPORT int scheduledParsesRun();
} // namespace kx
