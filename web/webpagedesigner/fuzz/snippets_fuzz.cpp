// libFuzzer harness of the palette's snippet file: any bytes as the
// template folder's "HtmlSnippets.xml", registered and unregistered.  The
// registration gives the group of the snippets read or fails with the class
// library's errors only; either way the palette's update bracket is closed
// and a failure leaves no group.  The snippets read have text and editor
// options, numbers that increase strictly, and items whose names hold no
// line break or tab.  Unregistering takes the group away.
#include "webpagedesigner/HtmlPalette.h"

#include "rtl/Exceptions.h"

#include "KxFuzzApp.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString templateFile()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        qputenv("KPX_TEMPLATE_DIR", d->path().toLocal8Bit());
        HtmlPalette::initialization();
        return d;
    }();
    return dir->filePath(QStringLiteral("HtmlSnippets.xml"));
}

IPtr<IOTAPaletteGroup> group()
{
    return kx::PaletteServices()->GetBaseGroup()->FindItemGroupByIDString("HtmlSnippletsGroup");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The element icons are pictures.
    kxfuzz::application<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(templateFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
    file.close();

    QList<TSnippletEntry> entries;
    bool readable = true;
    try {
        entries = ReadSnippletFile(bytes);
    } catch (const Exception&) {
        readable = false;
    }
    int previous = -1;
    for (const TSnippletEntry& e : entries) {
        if (e.Text.isEmpty() || e.EditorOptions.isEmpty() || e.ID <= previous) std::abort();
        previous = e.ID;
    }

    bool registered = true;
    try {
        RegisterHTMLCodeSnipplets();
    } catch (const Exception&) {
        registered = false;
    }
    if (registered != readable || kx::PaletteServices()->IsUpdating()) std::abort();
    const IPtr<IOTAPaletteGroup> g = group();
    if (registered) {
        if (bool(g) != !entries.isEmpty() || (g && g->GetCount() != entries.size())) std::abort();
        for (int i = 0; g && i < g->GetCount(); ++i) {
            auto* item = dynamic_cast<TSnippletItem*>(g->GetItem(i).get());
            if (!item || item->GetIDString() != QStringLiteral("HtmlItem%1").arg(entries[i].ID)) std::abort();
            const QString name = item->GetName();
            if (entries[i].Title.isEmpty() && (name.contains(u'\r') || name.contains(u'\n') || name.contains(u'\t')))
                std::abort();
        }
    } else if (g) {
        std::abort();
    }
    UnRegisterHTMLCodeSnipplets();
    if (group()) std::abort();
    return 0;
}
