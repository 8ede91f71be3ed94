// libFuzzer harness of the tag editor's parsers over its own text: the
// first byte picks the context element the text stands in (none, TR, TABLE,
// BODY, UL, SELECT, TD or HEAD) and the page kind (".html" or ".aspx"); the
// rest is the text of a private buffer.  The post-edit parse must give
// plain nodes whose blank flag is true only for white-space text, and the
// error parser's errors must each carry a message and lie inside the text.
#include "TagEditorParse.h"

#include "hostdesign/EditorAPI.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

QTemporaryDir* gDir = nullptr;
kx::designer::TTagEditorParsing* gParsing = nullptr;
QString gContext;

void check(const QList<kx::designer::TTagEditorNode>& Nodes)
{
    std::vector<const kx::designer::TTagEditorNode*> stack;
    for (const auto& n : Nodes) stack.push_back(&n);
    while (!stack.empty()) {
        const kx::designer::TTagEditorNode* n = stack.back();
        stack.pop_back();
        if (n->Blank && !n->Value.trimmed().isEmpty()) std::abort();
        if (n->Kind != kx::designer::TTagEditorNode::nkOther && n->Kind != kx::designer::TTagEditorNode::nkComment
            && n->Blank)
            std::abort();
        for (const auto& c : n->Children) stack.push_back(&c);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    qputenv("KPX_SETTINGS_FILE", gDir->filePath(QStringLiteral("settings.json")).toUtf8());
    gParsing = new kx::designer::TTagEditorParsing;
    gParsing->ContextTagName = [] { return gContext; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const char* const contexts[] = {"", "TR", "TABLE", "BODY", "UL", "SELECT", "TD", "HEAD"};
    gContext = QString::fromLatin1(contexts[data[0] & 7]);
    const QString name = data[0] & 8 ? QStringLiteral("Kestrix_Internal_HTML_TagEditorf.aspx")
                                     : QStringLiteral("Kestrix_Internal_HTML_TagEditorf.html");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    IPtr<TEditBuffer> buffer = kx::newPrivateBuffer(name);
    buffer->SetText(text);
    const IPtr<IOTAEditView> view(static_cast<IOTAEditView140*>(buffer->View(0)));
    check(gParsing->Parse(view));
    gParsing->SetErrorView(view);
    const int lines = buffer->GetLinesInBuffer();
    for (const TOTAError& e : gParsing->GetErrors(name)) {
        if (e.Text.isEmpty()) std::abort();
        if (e.Start.Line < 0 || e.Start.Line > lines + 1) std::abort();
    }
    gParsing->SetErrorView(nullptr);
    kx::closePrivateBuffer(buffer);
    return 0;
}
