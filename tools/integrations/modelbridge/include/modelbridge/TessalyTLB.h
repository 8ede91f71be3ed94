// The modeling engine's type libraries, as far as the IDE speaks them: the
// engine's main interop object and its options object, the host object
// the engine calls back, its diagram documents, class browser and
// formatter services.  Dispatch interfaces in their slot order (slots the
// IDE never calls are named Reserved<slot>); every operation answers a
// status code and gives its values in out parameters.  A failing status
// becomes ETessalyCallError at the call (TslCheck); our own implementations
// turn exceptions back into a failing status (TslGuard).
//
// Windows are the engine's QWidgets (see hostdotnet/ManagedAddIns.h): the
// IDE hosts them in a TDotNetWinControl and never frees them.
//
// The engine is an outside assembly ("Vantrel.Studio.Modeling.dll",
// loaded through the host's managed add-in loader); this header is
// interfaces only, so the engine and the package include it without
// linking each other.
#pragma once

#include "modelbridge/Export.h"

#include "hostdesign/HelpIntf.h" // IDispatch, E_FAIL
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QIcon>
#include <QString>

class QWidget;

inline constexpr TGUID CLASS_CoTessalyInterop2 = TGUID::parse("{A1635D14-25B6-421E-9FE7-1906419BDCB1}");
inline constexpr TGUID CLASS_CoTessalyOptionInterop = TGUID::parse("{C509615F-CE12-49B8-829F-3FA7F5A01769}");

// The engine's edit target of the Model View: undo and redo.
struct ITessalyEditTarget : IDispatch {
    KX_INTERFACE(ITessalyEditTarget, IDispatch, "{2D6E4A90-7F13-4C85-B2E9-5A0C8D1F6B37}");
    virtual HResult CanUndo(bool& Value) = 0;
    virtual HResult CanRedo(bool& Value) = 0;
    virtual HResult Undo(int Count) = 0;
    virtual HResult Redo(int Count) = 0;
};

// An open diagram of the engine.
struct IKPXDiagramDocument : IDispatch {
    KX_INTERFACE(IKPXDiagramDocument, IDispatch, "{6C1A8E42-3B07-4D9F-A5E6-0F2D7B94C813}");
    // The eight queries of the edit state.
    virtual HResult CanUndo(bool& Value) = 0;
    virtual HResult CanRedo(bool& Value) = 0;
    virtual HResult CanCut(bool& Value) = 0;
    virtual HResult CanCopy(bool& Value) = 0;
    virtual HResult CanPaste(bool& Value) = 0;
    virtual HResult CanDelete(bool& Value) = 0;
    virtual HResult CanPrint(bool& Value) = 0;
    virtual HResult CanSelectAll(bool& Value) = 0;
    // The eight edit operations, in the order of the host's edit actions 0
    // to 7 (undo, redo, cut, copy, paste, delete, select all, print).
    virtual HResult Undo() = 0;
    virtual HResult Redo() = 0;
    virtual HResult Cut() = 0;
    virtual HResult Copy() = 0;
    virtual HResult Paste() = 0;
    virtual HResult Delete() = 0;
    virtual HResult SelectAll() = 0;
    virtual HResult Print() = 0;
    // Searches the diagram's element names; Found tells whether one matched
    // (it is selected then).
    virtual HResult Find(const QString& Text, bool& Found) = 0;
    virtual HResult FindNext(bool& Found) = 0;
    virtual HResult Window(QWidget*& Value) = 0;
    virtual HResult Save() = 0;
    virtual HResult Modified(bool& Value) = 0;
    virtual HResult Name(QString& Value) = 0;
    virtual HResult FileName(QString& Value) = 0;
};

// The engine's class browser (the Class Explorer's contents).
struct IClassBrowserService : IDispatch {
    KX_INTERFACE(IClassBrowserService, IDispatch, "{8B4D2F17-6A3E-4C90-9D51-E7F0A2C6B485}");
    // Icons 0 to 9 of the drop-down menus and of the tool bar (null: none).
    virtual HResult DropDownIcon(int Index, QIcon& Value) = 0;
    virtual HResult ToolbarIcon(int Index, QIcon& Value) = 0;
    virtual HResult ViewButtonCaption(QString& Value) = 0;
    // Names of the view types 0 to 9 (empty: none).
    virtual HResult ViewTypeName(int Index, QString& Value) = 0;
    virtual HResult SelectViewType(int Index) = 0;
    virtual HResult CurrentViewIndex(int& Value) = 0;
    // Names of the projects from 0 up (empty after the last).
    virtual HResult ProjectName(int Index, QString& Value) = 0;
    virtual HResult SelectProject(int Index) = 0;
    virtual HResult ProjectButtonCaption(QString& Value) = 0;
    virtual HResult ExplorerShown(bool Shown) = 0;
};

struct IFormatter : IDispatch {
    KX_INTERFACE(IFormatter, IDispatch, "{E13C6F58-0A92-4B7D-8E24-5D9B1C07A6F2}");
    virtual HResult Format(const QString& Code, QString& Result) = 0;
    // Why the last Format failed (the program that failed, its output).
    virtual HResult LastErrorText(QString& Value) = 0;
};

// The engine's formatters, by language key ("ornith", "cpp") or by file.
struct IFormatterService : IDispatch {
    KX_INTERFACE(IFormatterService, IDispatch, "{4A7F0C39-B16E-4D28-93A5-C2E8D10F7B64}");
    // Null Formatter when there is none.
    virtual HResult FormatterByKey(const QString& Key, IPtr<IFormatter>& Formatter) = 0;
    virtual HResult FormatterForFile(const QString& FileName, IPtr<IFormatter>& Formatter) = 0;
};

// The host object the engine calls back (implemented by the IDE).
struct ITessalyHost2 : IDispatch {
    KX_INTERFACE(ITessalyHost2, IDispatch, "{F81F1582-757B-4FD1-B6E7-6C9BFC0EE212}");
    virtual HResult OpenDiagram(const QString& FileName, int Show) = 0;
    virtual HResult Activate() = 0;
    virtual HResult ForceShowModelView() = 0;
    virtual HResult DiagramDocumentModified(const QString& FileName) = 0;
    virtual HResult ShowDockable(QWidget* Window, const QString& Caption, const QString& ViewId) = 0;
    virtual HResult ActivateDockable(const QString& ViewId) = 0;
    virtual HResult CloseDockable(const QString& ViewId) = 0;
    virtual HResult ShowURL(const QString& Address) = 0;
    // -1 for true, 0 for false.
    virtual HResult IsModelViewActive(int& Value) = 0;
    virtual HResult IsClassBrowserVisible(int& Value) = 0;
    virtual HResult ForceUpdateClassBrowser() = 0;
};

// The engine's main interop object: 31 operations.
struct ITessalyInterop2 : IDispatch {
    KX_INTERFACE(ITessalyInterop2, IDispatch, "{B067F995-183C-40B2-A896-8C10C0E1D8C7}");
    virtual HResult AttachHost(const IPtr<ITessalyHost2>& Host) = 0;
    virtual HResult ModelViewWindow(QWidget*& Value) = 0;
    virtual HResult ModelViewEditTarget(IPtr<ITessalyEditTarget>& Value) = 0;
    virtual HResult OpenDiagramDocument(const QString& FileName, IPtr<IKPXDiagramDocument>& Document) = 0;
    virtual HResult ModelViewActivated() = 0;
    virtual HResult ModelViewDeactivated() = 0;
    virtual HResult DiagramViewActivated(const QString& FileName) = 0;
    virtual HResult DiagramViewDeactivated(const QString& FileName) = 0;
    virtual HResult IsDiagramFile(const QString& FileName, bool& Value) = 0;
    virtual HResult DesignerStateName(QString& Value) = 0;
    virtual HResult Reserved11() = 0;
    virtual HResult Reserved12() = 0;
    // An empty file name lets the engine ask for the model file.
    virtual HResult ImportMDLModel(const QString& FileName) = 0;
    virtual HResult ImportMDXModel(const QString& FileName) = 0;
    virtual HResult SynchronizeModelView() = 0;
    virtual HResult CanSynchronize(bool& Value) = 0;
    virtual HResult DiagramFileExtension(int Index, QString& Value) = 0;
    virtual HResult DiagramFileExtensionCount(int& Value) = 0;
    virtual HResult IsActionVisible(const QString& ActionId, bool& Value) = 0;
    virtual HResult IsActionEnabled(const QString& ActionId, bool& Value) = 0;
    virtual HResult RunAction(const QString& ActionId) = 0;
    virtual HResult ClassExplorerWindow(QWidget*& Value) = 0;
    virtual HResult ClassBrowserService(IPtr<IClassBrowserService>& Value) = 0;
    virtual HResult Reserved24() = 0;
    virtual HResult FindInClassExplorer() = 0;
    virtual HResult Reserved26() = 0;
    virtual HResult Reserved27() = 0;
    virtual HResult Reserved28() = 0;
    virtual HResult FormatterService(IPtr<IFormatterService>& Value) = 0;
    virtual HResult CanFormatCurrentSource(bool& Value) = 0;
    virtual HResult FormatCurrentSource() = 0;
};

// The engine's options: 9 operations (pages and categories count from 1).
struct ITessalyOptionInterop : IDispatch {
    KX_INTERFACE(ITessalyOptionInterop, IDispatch, "{5E8DB495-4B43-4731-BF61-B9A223489856}");
    virtual HResult PageWindow(int Page, QWidget*& Value) = 0;
    virtual HResult PageCaption(int Page, QString& Value) = 0;
    virtual HResult PagePath(int Page, QString& Value) = 0;
    virtual HResult PageHelpContext(int Page, int& Value) = 0;
    virtual HResult ApplyOptions() = 0;
    virtual HResult PageCount(int& Value) = 0;
    virtual HResult CategoryCount(int& Value) = 0;
    virtual HResult CategoryCaption(int Category, QString& Value) = 0;
    virtual HResult FormatterCategoryCount(int& Value) = 0;
};

// A failing status of an engine call: the class library's exception for a
// failed COM call.
class MODELBRIDGE_EXPORT ETessalyCallError : public Exception {
public:
    ETessalyCallError(QString Message, HResult Code) : Exception(std::move(Message)), ErrorCode(Code) {}
    ~ETessalyCallError() override; // in the package (the engine never raises it)
    QString ClassName() const override { return QStringLiteral("EOleSysError"); }
    HResult ErrorCode;
};

inline void TslCheck(HResult Result, const char* Operation)
{
    if (Result < 0)
        throw ETessalyCallError(QStringLiteral("The modeling engine's %1 failed (0x%2)")
                                    .arg(QLatin1String(Operation))
                                    .arg(quint32(Result), 8, 16, QLatin1Char('0')),
                                Result);
}

// Runs the body of one of our own operations: an exception becomes E_FAIL.
template <class F>
HResult TslGuard(F&& Body)
{
    try {
        Body();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
