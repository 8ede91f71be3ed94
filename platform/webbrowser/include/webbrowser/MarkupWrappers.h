// The class library's wrappers over the browser control's markup and
// display services: TMarkupServices parses a fragment on its own, moves or
// copies it to its insert position and works on what it moved;
// TDisplayServices gives display pointers and the caret.
#pragma once

#include "webbrowser/WebBrowserEx.h"

// Content flags of a fragment (CalcMarkupContentFlags).
enum TMarkupContentFlag : unsigned { mcfElements = 1, mcfBlocks = 2, mcfText = 4 };

class WEBBROWSER_EXPORT TMarkupServices {
public:
    explicit TMarkupServices(TWebBrowserEx* browser);
    ~TMarkupServices();
    TMarkupServices(const TMarkupServices&) = delete;
    TMarkupServices& operator=(const TMarkupServices&) = delete;

    THTMLMarkupServices& Services() { return browser_->MarkupServices(); }
    // The fragment's bounds, the insert position, and the bounds of what
    // the last Move or Copy put there.
    TMarkupPointer* StartPointer() const { return start_.get(); }
    TMarkupPointer* FinishPointer() const { return finish_.get(); }
    TMarkupPointer* InsertPointer() const { return insert_.get(); }
    TMarkupPointer* MovedStart() const { return movedStart_.get(); }
    TMarkupPointer* MovedFinish() const { return movedFinish_.get(); }
    // The document the browser shows (its primary markup container).
    THTMLDocument::Ptr PrimaryMarkupContainer() const { return browser_->Document(); }

    HRESULT ParseStringOnly(const QString& html);
    HRESULT ParseGlobalOnly(const QByteArray& bytes);
    // The first element of the parsed fragment, null when it has none.
    THTMLElement* GetParsedElement() const;
    unsigned CalcMarkupContentFlags() const;
    HRESULT MoveInsertToCaret() { return insert_->MoveToPointer(browser_->Caret().get()); }
    // The fragment to the insert position, moved or copied.
    HRESULT Move();
    HRESULT Copy();
    HRESULT ParseStringMove(const QString& html);
    // Selects the left-most element of what was moved: as a control
    // (textSelect false) or its text.
    HRESULT SelectLeftElement(bool textSelect);
    // Selects every top-level element of what was moved, left to right.
    HRESULT SelectLeftToRightElements();
    // Places the top-level elements of what was moved absolutely.
    HRESULT MovePosition(int left, int top, int zIndex);
    // Moves p to where content may go: inside the body, out of elements
    // that hold only text (script, style, title, textarea, select, option)
    // and out of void elements.  E_FAIL without a body.
    HRESULT ValidateInsertablePosition(TMarkupPointer* p);
    HRESULT RemoveElement(THTMLElement* e) { return Services().RemoveElement(e); }
    // Tells the person that the element could not be made (dialog service).
    static void ShowElementCreateError(const QString& tag, const QString& message);

private:
    std::vector<THTMLElement*> movedElements() const;
    TWebBrowserEx* browser_;
    THTMLElement::Ptr fragment_;
    TMarkupPointer::Ptr start_, finish_, insert_, movedStart_, movedFinish_;
};

class WEBBROWSER_EXPORT TDisplayServices {
public:
    explicit TDisplayServices(TWebBrowserEx* browser) : browser_(browser) {}
    TDisplayPointer::Ptr CreateDisplayPointer() { return browser_->CreateDisplayPointer(); }
    HRESULT MoveCaretToPointer(const TDisplayPointer* p)
    {
        return p ? browser_->MoveCaretToPointer(p->At.get()) : kx::web::E_POINTER;
    }
    void ShowCaret() { browser_->ShowCaret(); }
    void HideCaret() { browser_->HideCaret(); }
    TMarkupPointer::Ptr Caret() const { return browser_->Caret(); }
    QPoint TransformGlobalToContent(const THTMLElement* e, QPoint p)
    {
        return browser_->TransformGlobalToContent(e, p);
    }

private:
    TWebBrowserEx* browser_;
};
