// The tag editor's error checker: a region parser whose file parse reads
// the tag editor's own view and starts inside the edited element's context
// element, so that the text's errors are those it has inside that element.
// Its symbol manager takes the schema and server-page mode of the shared
// one for each parse.
//
//     IPtr<TTagEditorErrorParser> p(new TTagEditorErrorParser);
//     p->SetEditView(panelView);
//     p->ContextTagName = [] { return QStringLiteral("TR"); };
//     TOTAErrors errors = p->GetErrors(panelView->GetBuffer()->GetFileName());
#pragma once

#include "webpagedesigner/HtmlRegions.h"

#include <functional>

class WEBPAGEDESIGNER_EXPORT TTagEditorErrorParser : public THtmlRegionParser {
public:
    IPtr<IOTAEditView> EditView() const { return FView; }
    void SetEditView(const IPtr<IOTAEditView>& View) { FView = View; }
    // The context element's name (empty: the top of a document).
    std::function<QString()> ContextTagName;
    // Whether the window and an active panel exist (unset: always).
    std::function<bool()> MayParse;

protected:
    void ParseFile(const QString& FileName) override;

private:
    IPtr<IOTAEditView> FView;
};
