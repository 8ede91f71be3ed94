// The browser control's selection services: a selection type set together
// with the listener that hears about it, and segments added to that type's
// selection.  One services object per browser, made on first use and going
// with the browser.
//
//     TSelectionServices* s = SelectionServices(browser);
//     s->SetSelectionType(stText, std::make_shared<MyListener>());
//     s->AddSegment(start.get(), finish.get()); // the text selection
#pragma once

#include "webbrowser/Selection.h"

#include <QObject>
#include <QString>

#include <memory>

// Whoever sets a selection type hears through this: a selection change made
// through the services is bracketed by BeginSelectionUndo and
// EndSelectionUndo; when another type or listener takes over, the listener
// that goes hears OnChangeType.  OnSelectedElementExit is for a selected
// element that leaves the document; GetTypeDetail names the type's detail.
class WEBBROWSER_EXPORT ISelectionServicesListener {
public:
    virtual ~ISelectionServicesListener() = default;
    virtual HRESULT BeginSelectionUndo() = 0;
    virtual HRESULT EndSelectionUndo() = 0;
    virtual HRESULT OnSelectedElementExit(TMarkupPointer* Start, TMarkupPointer* Finish, TMarkupPointer* ContentStart,
                                          TMarkupPointer* ContentFinish) = 0;
    virtual HRESULT OnChangeType(TSelectionType Type, ISelectionServicesListener* Listener) = 0;
    virtual HRESULT GetTypeDetail(QString& Detail) = 0;
};

class WEBBROWSER_EXPORT TSelectionServices : public QObject {
public:
    explicit TSelectionServices(TWebBrowserEx* Browser);
    // Clears the browser's selection and makes Type the type segments are
    // added to, with Listener (may be null); stNone leaves it so.
    HRESULT SetSelectionType(TSelectionType Type, std::shared_ptr<ISelectionServicesListener> Listener);
    TSelectionType SelectionType() const { return FType; }
    std::shared_ptr<ISelectionServicesListener> GetSelectionServicesListener() const { return FListener; }
    // A text segment from Start to Finish, or for a control selection the
    // element right of Start, added to the browser's selection (a text
    // selection holds one segment: the last).  E_UNEXPECTED without a type,
    // E_INVALIDARG for pointers not placed in the browser's document.
    HRESULT AddSegment(const TMarkupPointer* Start, const TMarkupPointer* Finish);

private:
    TWebBrowserEx* FBrowser;
    TSelectionType FType = stNone;
    std::shared_ptr<ISelectionServicesListener> FListener;
};

// The browser's selection services (made on first use, owned by the browser).
WEBBROWSER_EXPORT TSelectionServices* SelectionServices(TWebBrowserEx* Browser);
