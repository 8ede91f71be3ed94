// The drawing control's interfaces: the control (ILBDrawing) and the model
// it reads and tells about the user's gestures (ILBModel).  Both are
// dispatch interfaces whose operations answer a status code and give their
// values in out parameters, declared in their slot order; the operations
// the IDE never calls keep their slots under reserved names.
//
// The control itself is an outside add-in library that the host's managed
// add-in loader loads ("Vantrel.Studio.Visualization.dll" in the host's bin
// folder); it adds an object answering ILBDrawing to the IDE services
// object.  This header is interfaces only, so the control and the package
// both include it without linking each other.
#pragma once

#include "hostdesign/HelpIntf.h" // IDispatch, E_FAIL
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>

class QWidget;

inline constexpr TGUID LIBID_Vantrel_Studio_Visualization = TGUID::parse("{EDAA8576-4AAA-34CD-9FE7-6BB9DBD879B0}");
inline constexpr TGUID CLASS_LBDrawing = TGUID::parse("{001BB5B8-45DF-4308-9AB1-2C24F5F8498E}");

struct ILBModel : IDispatch {
    KX_INTERFACE(ILBModel, IDispatch, "{6B92BB4C-824D-45F2-AF05-122A3C02A178}");
    virtual HResult getNodeCount(int& Count) = 0;
    virtual HResult getNode(int Index, int& Id) = 0;
    virtual HResult getSubNodeCount(int NodeId, int& Count) = 0;
    virtual HResult getSubNode(int NodeId, int Index, int& Id) = 0;
    virtual HResult getSubNodeParent(int Id, int& ParentId) = 0;
    virtual HResult getLinkCount(int& Count) = 0;
    virtual HResult getLink(int Index, int& Id) = 0;
    virtual HResult getLinkSource(int LinkId, int& Id) = 0;
    virtual HResult getLinkDest(int LinkId, int& Id) = 0;
    virtual HResult getProperty(int Id, const QString& Name, QString& Value) = 0;
    virtual HResult setProperty(int Id, const QString& Name, const QString& Value) = 0;
    virtual HResult addNode(int Argument) = 0;
    virtual HResult addLink(int Ignored, int SourceId, int DestId) = 0;
    virtual HResult reroutLink(int LinkId, int SourceId, int DestId) = 0;
    virtual HResult selectionChanged() = 0;
    virtual HResult getChangedCount(int& Count) = 0;
    virtual HResult getChangedElement(int Index, int& Id) = 0;
    virtual HResult getAddedCount(int& Count) = 0;
    virtual HResult getAddedElement(int Index, int& Id) = 0;
    virtual HResult getDeletedCount(int& Count) = 0;
    virtual HResult getDeletedElement(int Index, int& Id) = 0;
    virtual HResult buildMenu(const QString& Context, int Kind, QString& Xml) = 0;
    virtual HResult executeAction(int ActionId) = 0;
    // 0 cannot, 1 can, 2 the control's third state.
    virtual HResult canApplyAction(int Action, int LinkId, int SourceId, int DestId, int& Result) = 0;
    // Colours as AARRGGBB.
    virtual HResult getBackground(int elemId, int elemState, quint32& Color) = 0;
    virtual HResult getForeground(int elemId, int elemState, quint32& Color) = 0;
    virtual HResult getFooterBackground(int elemId, int elemState, quint32& Color) = 0;
    virtual HResult footerClicked(int Id) = 0;
    // Handled: -1 (true) or 0.
    virtual HResult keyPressed(int Key, int Flag1, int Flag2, int Further, int& Handled) = 0;
};

struct ILBDrawing : IDispatch {
    KX_INTERFACE(ILBDrawing, IDispatch, "{7E7F7A1C-2C3F-4535-AAF1-CF372985F88B}");
    // The control's window, for the host's managed-control hosting.
    virtual HResult GetWindow(QWidget*& Window) = 0;
    virtual HResult Reserved2() = 0;
    // A null model shows nothing.
    virtual HResult SetModel(const IPtr<ILBModel>& Model) = 0;
    virtual HResult Refresh() = 0;
    virtual HResult SelectElement(int Id) = 0;
    virtual HResult AddToSelection(int Id) = 0;
    virtual HResult GetSelectedCount(int& Count) = 0;
    virtual HResult GetSelectedElement(int Index, int& Id) = 0;
    virtual HResult Reserved9() = 0;
    virtual HResult Rearrange() = 0;
    virtual HResult ZoomIn() = 0;
    virtual HResult ZoomOut() = 0;
    virtual HResult ActualSize() = 0;
    virtual HResult FitInWindow() = 0;
    virtual HResult InitNewLink(int SrcId, int& Result) = 0;
    virtual HResult Reserved16() = 0;
    virtual HResult ShowElement(int Id) = 0;
    virtual HResult HideElement(int Id) = 0;
    virtual HResult Reserved19() = 0;
    virtual HResult Reserved20() = 0;
    virtual HResult ScrollToElement(int Id, int Second) = 0;
    virtual HResult Reserved22() = 0;
};

// A failing status of a control call raised at the call.
inline void LBCheck(HResult Result, const char* Operation)
{
    if (Result < 0)
        throw Exception(QStringLiteral("The drawing control's %1 failed (0x%2)")
                            .arg(QLatin1String(Operation))
                            .arg(quint32(Result), 8, 16, QLatin1Char('0')));
}
