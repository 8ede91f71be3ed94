// The markup-parser side of the tag editor (TagEditorParse.cpp): no unit
// sees the markup parser's and the browser control's headers together, so
// the panel gets the parsed text as plain nodes.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorIntf.h"
#include "hostdesign/ModuleRegionsIntf.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace kx::designer {

// A parsed node of the tag editor's text, as the table rebuild reads it.
struct TTagEditorNode {
    enum TKind { nkComment, nkClose, nkOpen, nkOther };
    TKind Kind = nkOther;
    // Open and close tags: the name as written; comments: their text.
    QString Name;
    QString Value;
    // The attributes in their order, values without their quotes.
    QList<QPair<QString, QString>> Attributes;
    // What the tag editor's writer writes walking from the node (its
    // inner markup, designer markers encoded).
    QString InnerMarkup;
    // Text that is only white space (between table parts it makes nothing).
    bool Blank = false;
    QList<TTagEditorNode> Children;
};

// One panel's parser side: the post-edit builder and its writer, and the
// error parser over the panel's view.
class WEBPAGEDESIGNER_EXPORT TTagEditorParsing {
public:
    TTagEditorParsing();
    ~TTagEditorParsing();
    TTagEditorParsing(const TTagEditorParsing&) = delete;
    TTagEditorParsing& operator=(const TTagEditorParsing&) = delete;
    // The view's text parsed with the post-edit builder (shared symbol
    // manager, markers encoded, formatting preserved): the top-level nodes.
    QList<TTagEditorNode> Parse(const IPtr<IOTAEditView>& View);
    // The error parser's view, its context element's name and whether it
    // may parse now.
    void SetErrorView(const IPtr<IOTAEditView>& View);
    std::function<QString()> ContextTagName;
    std::function<bool()> MayParse;
    // The errors of the view's text as if it stood inside the context
    // element (the error parser's GetErrors).
    TOTAErrors GetErrors(const QString& FileName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Completion in the tag editor starts in the schema element of that name
// (the shared symbol manager's; none when it has no such element).
WEBPAGEDESIGNER_EXPORT void setCompletionStartingTag(const QString& TagName);
// Frees the error parser the panels share (the package's finalization).
WEBPAGEDESIGNER_EXPORT void freeTagEditorErrorParser();
// Whether the completion list shows (the list window's visible query).
WEBPAGEDESIGNER_EXPORT bool completionListVisible();

} // namespace kx::designer
