// The Design view frame's parser side: whether markup opens with a server
// control, and the document type picked before the designer parses.
#include "webpagedesigner/HTMLViewFrm.h"

#include "HTMLFormatMarkup.h"

#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QBuffer>

namespace {

// The first opening tag the parser reports decides, and stops the parse.
class TFirstTagSink : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType, int, int, bool& Stop) override
    {
        // Close tags and comments ahead of the first open tag are passed over. Once seen is set, a
        // later report can no longer change the answer.
        if (TagType != ttOpen || seen) return;
        // An element that is no IOTAMLTag leaves seen unset, so the next open tag decides instead.
        const IPtr<IOTAMLTag> tag = Supports<IOTAMLTag>(Element);
        if (!tag) return;
        seen = true;
        // A prefix with a colon marks the server control: "asp:Button" gives true, "div" gives
        // false.
        found = tag->GetName().contains(u':');
        Stop = true;
    }
    void InvalidateElements() override {}
    bool seen = false;
    bool found = false;
};

} // namespace

bool THTMLViewFrame::ContainsASPTag(const QString& Markup, const QString& FileName)
{
    FFoundASPTag = kx::designer::firstOpenTagIsServerControl(Markup, FileName);
    return FFoundASPTag;
}

bool kx::designer::firstOpenTagIsServerControl(const QString& Markup, const QString& FileName)
{
    QByteArray bytes = Markup.toUtf8();
    // QBuffer reads from bytes through the pointer, so bytes has to outlive the parse.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    IPtr<TFirstTagSink> sink(new TFirstTagSink);
    TMLParser* parser = SharedMLSymbolManager()->Parser();
    // The parser belongs to the shared symbol manager and outlives this call, so the sink comes
    // off again on the normal and on the throwing path.
    parser->AddCallback(sink.get());
    try {
        parser->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&stream, 0, FileName)),
                      nullptr);
    } catch (...) {
        parser->RemoveCallback(sink.get());
        throw;
    }
    parser->RemoveCallback(sink.get());
    return sink->found;
}

void THTMLViewFrame::InitializeParserDocType(const IPtr<IOTASourceEditor>& SourceEditor)
{
    if (!SourceEditor) return;
    // No callback is added and no result is read: the parse is run for the state it leaves in the
    // shared parser.
    SharedMLSymbolManager()->Parser()->Parse(TMLParser::WholeText,
                                             IPtr<IMLBufferProducer>(new TMLBufferProducer(SourceEditor, 0)), nullptr);
}
