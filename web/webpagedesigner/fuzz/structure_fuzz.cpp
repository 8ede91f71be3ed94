// libFuzzer harness of the Structure view's explorer.  The first byte picks
// ".html", ".aspx", ".xml" or ".htm"; the rest is the file, opened as a
// module of the host and parsed by the explorer (structure-only builds).
// There is one root, "DOCUMENT", whose children are expanded; every node
// with a place lies inside the text, elements start at their "<"; the
// elements are those of a full build of the same text, in the same order;
// and focusing an element whose name follows its "<" selects exactly the
// name.
#include "webpagedesigner/HTMLModuleExplorer.h"
#include "webpagedesigner/MLDOMBuilder.h"

#include "hostdesign/DocumentModules.h"
#include "markupcompletion/MLSymbolManager.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;
THTMLModuleExplorer* gExplorer = nullptr;

bool isElement(const IPtr<IDOMNode>& N) { return N->Get_TagType() == ttOpen || N->Get_TagType() == ttSingleLine; }

// The elements below the root in document order, iteratively.
QList<IPtr<IDOMNode>> elements(const IPtr<IDOMNode>& Root)
{
    QList<IPtr<IDOMNode>> out, pending{Root};
    while (!pending.isEmpty()) {
        const IPtr<IDOMNode> n = pending.takeLast();
        if (n != Root && isElement(n) && n->Get_NodeType() == ntNode) out << n;
        if (const TDOMNodeList* c = n->Get_Children())
            for (qsizetype i = c->size() - 1; i >= 0; --i) pending.append(c->at(i));
    }
    return out;
}

} // namespace

// The offscreen platform's font set-up keeps what it read.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QApplication>(argc, argv);
    gDir = new QTemporaryDir;
    gExplorer = new THTMLModuleExplorer;
    gExplorer->_AddRef();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const char* const names[] = {"f.html", "f.aspx", "f.xml", "f.htm"};
    const QString path = gDir->filePath(QString::fromLatin1(names[data[0] & 3]));
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(text);
    }
    const IPtr<TDocumentModule> module = kx::showModule(path);
    gExplorer->NewModule(IPtr<IInterface>(module.get()));
    gExplorer->Parse();
    int count = 0;
    gExplorer->Get_RootNodeCount(count);
    if (count != 1) std::abort();
    IPtr<IOTAStructureNode> rootNode;
    gExplorer->GetRootStructureNode(0, rootNode);
    const IPtr<IDOMNode> root = Supports<IDOMNode>(rootNode);
    if (!root || root->Name() != QLatin1String("DOCUMENT")) std::abort();
    // What the editor holds (the module's UTF-8 text).
    const QByteArray bytes = module->Buffer()->Text().toUtf8();
    if (const TDOMNodeList* c = root->Get_Children())
        for (const IPtr<IDOMNode>& n : *c) {
            int expanded = 0;
            n->Get_Expanded(expanded);
            if (!expanded) std::abort();
        }
    const QList<IPtr<IDOMNode>> shown = elements(root);
    for (const IPtr<IDOMNode>& n : shown)
        if (n->Get_OffsetStart() < 0 || n->Get_OffsetStart() >= bytes.size() || bytes[n->Get_OffsetStart()] != '<')
            std::abort();

    // A full build of the same text finds the same elements.
    TMLSymbolManager manager;
    manager.SetIsASPEnabled(path.endsWith(QLatin1String(".aspx")));
    TMLDOMBuilder full;
    full.SetMLSymbolManager(&manager);
    full.BuildDOM(module->Buffer()->Text(), path);
    const QList<IPtr<IDOMNode>> all = elements(full.DOM().Root());
    if (all.size() != shown.size()) std::abort();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i]->Name() != shown[i]->Name() || all[i]->Get_OffsetStart() != shown[i]->Get_OffsetStart())
            std::abort();
    full.SetMLSymbolManager(nullptr);

    // Focusing selects exactly the name (the first elements).
    const IPtr<IOTAEditView140> view = Supports<IOTAEditView140>(module->Buffer()->GetTopView());
    for (qsizetype i = 0; view && i < std::min<qsizetype>(shown.size(), 16); ++i) {
        const IPtr<IDOMNode>& n = shown[i];
        // Only a name that follows its "<" in the text: a declaration the
        // parser takes as an element ("<!name") is selected from just past
        // the "<" as well.
        const QByteArray name = n->NameRef().toUtf8();
        if (bytes.mid(n->Get_OffsetStart() + 1, name.size()) != name) continue;
        gExplorer->NodeFocused(IPtr<IOTAStructureNode>(n.get()));
        if (view->GetBlock()->GetText() != n->NameRef()) {
            qWarning("focus: [%s] vs [%s] at %d", qPrintable(view->GetBlock()->GetText()), qPrintable(n->NameRef()),
                     n->Get_OffsetStart());
            std::abort();
        }
    }
    kx::closeAllModules();
    return 0;
}
