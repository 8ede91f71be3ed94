// A designer frame as the drop target, the palette drop and the insertion
// see it: the base frame's answers (drops everywhere, every element may be
// absolute, the markup utilities' drop-container test, snapping through the
// edit host's grid, empty hooks), with what the tests steer and count.
#pragma once

#include "webpagedesigner/HTMLInsertControl.h"
#include "webpagedesigner/HTMLOleDropTarget.h"

#include "PageFixture.h"

#include "webbrowser/EditDesigners.h"

#include <QStringList>

#include <functional>

namespace designer_page {

// One object answers for the frame on three access interfaces, so the drop target, the palette
// drop and the insert control under test share the same state. Hooks append their names to Calls
// in the order they run, and the focus rectangle is kept as a plain element pointer. The
// std::function members steer the answers; while one is empty, the permissive default holds.
// Snapping goes through EditHost, which is given the same browser as the frame.
class TFrameDouble : public TInterfacedObject,
                     public IHTMLEditorDropAccess,
                     public IHTMLEditorPaletteDropAccess,
                     public IHTMLInsertControlAccess {
public:
    KX_INTERFACES(IHTMLEditorDropAccess, IHTMLEditorPaletteDropAccess, IHTMLInsertControlAccess)
    explicit TFrameDouble(TWebBrowserEx* b) : B(b) { EditHost.SetWebBrowser(b); }

    TWebBrowserEx* GetWebBrowserEx1() override { return B; }
    bool InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& CustomItem, THTMLElement* Element, int X,
                          int Y, bool& NotSnippet) override
    {
        Calls << QStringLiteral("InsertCustomItem(%1,%2,%3,%4)")
                     .arg(DoIt)
                     .arg(Element ? Element->id() : QString())
                     .arg(X)
                     .arg(Y);
        // The call is already recorded, so Calls shows it even when the override throws. Without
        // an override the item counts as accepted and NotSnippet keeps the value the caller gave
        // it.
        if (OnInsertCustomItem) return OnInsertCustomItem(DoIt, CustomItem, Element, X, Y, NotSnippet);
        return true;
    }
    void ToolSelected() override
    {
        Calls << QStringLiteral("ToolSelected");
        // Clears the process-wide tool, which is how a test can see that a drop has finished with
        // it.
        kx::SetPaletteSelectedTool(nullptr);
    }
    void DisplayFocusRect(THTMLElement* Element) override { FocusRect = Element; }
    void HideFocusRect() override { FocusRect = nullptr; }
    void HideEditFocusRect() override {}
    bool IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout) override
    {
        return IsHtmlDropContainer(Element, SupportsGridLayout);
    }
    bool ElementSupportsAbsolutePosition(THTMLElement* Element) override
    {
        // NotAbsolute is a veto: an empty function, or one that answers false, leaves the element
        // free to be absolute.
        return !NotAbsolute || !NotAbsolute(Element);
    }
    // Snap works on points, so the other coordinate goes in as 0 and is discarded.
    int SnapLeft(int Value) override { return EditHost.Snap(QPoint(Value, 0)).x(); }
    int SnapTop(int Value) override { return EditHost.Snap(QPoint(0, Value)).y(); }
    void OnDragEnter() override { Calls << QStringLiteral("OnDragEnter"); }
    void OnBeforeDrop(THTMLEditorDropTarget*) override { Calls << QStringLiteral("OnBeforeDrop"); }
    void OnAfterDrop(THTMLEditorDropTarget*) override
    {
        Calls << QStringLiteral("OnAfterDrop");
        // Raised after the hook is recorded, so a test can check both that it ran and what its
        // failure leads to.
        if (AfterDropRaises) throw std::runtime_error("hook");
    }
    void OnBeginDragMove() override { Calls << QStringLiteral("OnBeginDragMove"); }
    void OnEndDragMove() override { Calls << QStringLiteral("OnEndDragMove"); }
    IPtr<IHTMLEditorExternalStateBag> CreateExternalStateBag() override { return nullptr; }
    bool AllowDropAtPoint(const QPoint& ScreenPoint) override { return !Refuse || !Refuse(ScreenPoint); }
    // Counts up before answering: the first call gives 101, the next 102.
    int NextZIndex() override { return ++ZIndex; }

    // Not owned, and the browser must outlive this frame.
    TWebBrowserEx* B;
    THTMLEditHost EditHost;
    QStringList Calls;
    THTMLElement* FocusRect = nullptr;
    bool AfterDropRaises = false;
    int ZIndex = 100;
    std::function<bool(QPoint)> Refuse;
    std::function<bool(THTMLElement*)> NotAbsolute;
    std::function<bool(bool, const IPtr<IHTMLEditorDropCustomItem>&, THTMLElement*, int, int, bool&)>
        OnInsertCustomItem;
};

// A client point of the browser's view as the screen point drags carry.
inline QPoint screenAt(TWebBrowserEx& b, int x, int y) { return ClientToScreen(&b, QPoint(x, y)); }

} // namespace designer_page
