// The parser side of the design commands: Format Document's build and
// format, and the caret hand-over's parse up to the caret.
#include "HTMLFormatMarkup.h"

#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLParserUtils.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QFileInfo>

namespace kx::designer {

// Turns a document's markup into formatted text, and parses an edit view's text as far as its
// caret. Formatting builds a tree with a builder local to the call and passes it to a formatter
// only if the parse ended in the neutral context; a null source returns false with neither text
// nor errors. The caret parse leaves its result in the shared symbol manager, where the current
// tag can then be read.
bool formatDocumentText(const IPtr<IOTASourceEditor>& Source, QString& Text, QStringList& Errors)
{
    if (!Source) return false;
    TMLDOMBuilder builder;
    builder.SetMLSymbolManager(LocalMLSymbolManager());
    const TParserContext context = builder.BuildDOM(Source, 0);
    TMLSymbolManager* manager = builder.MLSymbolManager();
    manager->SetIsASPEnabled(IsASPMarkupFileExt(QFileInfo(Source->GetFileName()).suffix().prepend(QLatin1Char('.'))));
    manager->SetTagCase(tcNormal);
    // A parse that does not end cleanly has dropped markup (an unterminated
    // comment swallows the rest of the file): nothing is replaced then.
    if (context != ParserContext(pcNone)) {
        builder.ReportErrors([&Errors](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>&) { Errors << Msg; });
        // A failed parse may report no message, so this fallback keeps the list from coming back
        // empty.
        if (Errors.isEmpty())
            Errors << QStringLiteral("The markup does not parse cleanly; the document was not formatted.");
        // Both exits past the build take the symbol manager out of the builder before the builder
        // is destroyed; a new return in between has to do the same.
        builder.SetMLSymbolManager(nullptr);
        return false;
    }
    THTMLFormatter formatter(&builder.DOM());
    THTMLFormatterAddInOptions& options = formatterOptions();
    formatter.SetIndentSize(options.FormatterOptionsIndentSize.Value());
    formatter.SetWrapCol(options.FormatterOptionsWrapMargin.Value());
    // Option value 1 selects upper case; every other value gives lower case.
    formatter.SetTagCase(options.HTMLTagCase.Value() == 1 ? tcUpperCase : tcLowerCase);
    formatter.SetAttrCase(options.HTMLAttributeCase.Value() == 1 ? tcUpperCase : tcLowerCase);
    Text = formatter.GetOutputText();
    builder.SetMLSymbolManager(nullptr);
    return true;
}

// A missing buffer does not stop the parse: the file name is then empty, no extension matches and
// ASP is switched off.
bool parseToCaret(const IPtr<IOTAEditView>& View)
{
    TMLSymbolManager* manager = SharedMLSymbolManager();
    if (!View || !manager) return false;
    const IPtr<IOTAEditBuffer> buffer = View->GetBuffer();
    const QString file = buffer ? buffer->GetFileName() : QString();
    const QString ext = QFileInfo(file).suffix().toLower();
    manager->SetIsASPEnabled(ext == QLatin1String("ascx") || ext == QLatin1String("aspx")
                             || ext == QLatin1String("master"));
    const IPtr<IOTAMLTag> start = manager->GetTagFromHashList(QString());
    if (!manager->Parser()) return false;
    manager->Parser()->Parse(View->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(View, 0)), start);
    return manager->GetCurrentTag() != nullptr;
}

} // namespace kx::designer
