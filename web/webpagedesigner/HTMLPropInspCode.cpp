// The inspector bridge's writes into the code editor: through the markup
// completion manager, with the positions the shared parser found for the
// caret's tag.
#include "HTMLPropInspCode.h"

#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

// Keeps this unit out of the batches of units that see the browser control.
using namespace kx::markup;

namespace kx::designer {

namespace {

// Switched on for a scope, off again however it ends.
class TReplaceAttributeValue {
public:
    // The manager is used at once, so M must not be null; both functions below test it first. The
    // guard keeps its own reference for the destructor's call.
    explicit TReplaceAttributeValue(const IPtr<IOTAMLHintwiseManager>& M) : m_(M)
    {
        m_->SetReplaceAttributeValue(true);
    }
    ~TReplaceAttributeValue() { m_->SetReplaceAttributeValue(false); }
    // A copy going out of scope would switch replacing off while the first guard still needs it.
    TReplaceAttributeValue(const TReplaceAttributeValue&) = delete;
    TReplaceAttributeValue& operator=(const TReplaceAttributeValue&) = delete;

private:
    IPtr<IOTAMLHintwiseManager> m_;
};

} // namespace

// The cursor position marks where the parse stops. A null view or manager is let through quietly,
// so callers need not test topView() first.
void reparseToCaret(const IPtr<IOTAEditView>& View)
{
    const IPtr<IOTAMLHintwiseManager> manager = MarkupLanguageManager();
    if (!View || !manager) return;
    manager->Reparse(View->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(View, 0)), nullptr);
}

// The old value, offsets and quote types are those of the last parse, so the view's text must not
// have changed since. A missing view, manager, symbol manager or parser gives false before
// anything is touched.
bool writeCaretTagAttribute(const IPtr<IOTAEditView>& View, const QString& Name, const QString& Value)
{
    const IPtr<IOTAMLHintwiseManager> manager = MarkupLanguageManager();
    TMLSymbolManager* symbols = SharedMLSymbolManager();
    if (!View || !manager || !symbols || !symbols->Parser()) return false;
    const TMLParser* p = symbols->Parser();
    const IPtr<IOTAMLTag> tag = manager->GetCurrentTag();
    bool wrote = false;
    {
        TReplaceAttributeValue replacing(manager);
        // Writing moves the text that the offsets describe, so they are read here in the same call
        // and must not be used again until the text has been parsed anew. Without a current tag
        // its end is passed as 0.
        wrote = manager->CompleteAttributeInView(
            Name, Value, manager->GetCurrentTagAttrValueByName(Name), p->GetCurrentTagAttrOffsetStart(Name),
            p->GetCurrentTagAttrOffsetEnd(Name), tag ? tag->GetOffsetEnd() : 0,
            p->GetCurrentTagAttrValueOffsetStart(Name), View, p->GetCurrentTagAttrStrType(Name),
            p->GetCurrentTagAttrStrTypeEnd(Name), p->FParserContext, false, false);
        // Still within the guard's scope, so this parse too runs with replacing switched on.
        reparseToCaret(View);
    }
    return wrote;
}

void editCaretTagAttribute(const IPtr<IOTAEditView>& View, const QString& Name, bool EventByDblClick)
{
    const IPtr<IOTAMLHintwiseManager> manager = MarkupLanguageManager();
    TMLSymbolManager* symbols = SharedMLSymbolManager();
    if (!View || !manager || !symbols || !symbols->Parser()) return;
    const TMLParser* p = symbols->Parser();
    const IPtr<IOTAMLTag> tag = manager->GetCurrentTag();
    // Taken before the attribute editor runs, because the fallback below needs the value and the
    // tag's end as they were at the start.
    const QString current = manager->GetCurrentTagAttrValueByName(Name);
    const int tagEnd = tag ? tag->GetOffsetEnd() : 0;
    // Covers the editor, the fallback and the closing parse alike.
    TReplaceAttributeValue replacing(manager);
    const bool handled = manager->InvokeTagAttributeEditor(
        Name, View, EventByDblClick ? 1 : 0, tag ? tag->GetName() : QString(), current,
        p->GetCurrentTagAttrStrType(Name), p->GetCurrentTagAttrStrTypeEnd(Name), tagEnd, p->FParserContext, false,
        false);
    // The same text goes in as the new and as the old value, so the attribute keeps its value
    // while the manager completes it in the view.
    if (!handled)
        manager->CompleteAttributeInView(
            Name, current, current, p->GetCurrentTagAttrOffsetStart(Name), p->GetCurrentTagAttrOffsetEnd(Name), tagEnd,
            p->GetCurrentTagAttrValueOffsetStart(Name), View, p->GetCurrentTagAttrStrType(Name),
            p->GetCurrentTagAttrStrTypeEnd(Name), p->FParserContext, false, false);
    // Needed on both paths, since the editor as well as the fallback may have changed the text the
    // parser's offsets refer to.
    reparseToCaret(View);
}

} // namespace kx::designer
