// An undo unit of the browser control's markup services, opened for a
// scope and closed however the scope ends.
#pragma once

#include "webbrowser/WebBrowserEx.h"

class TDesignerUndoUnit {
public:
    TDesignerUndoUnit(TWebBrowserEx* b, const QString& title) : b_(b) { b_->UndoManager().BeginUndoUnit(title); }
    ~TDesignerUndoUnit() { b_->UndoManager().EndUndoUnit(); }
    TDesignerUndoUnit(const TDesignerUndoUnit&) = delete;
    TDesignerUndoUnit& operator=(const TDesignerUndoUnit&) = delete;

private:
    TWebBrowserEx* b_;
};
