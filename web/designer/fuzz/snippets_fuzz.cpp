// libFuzzer harness of the palette's snippet file: any bytes read as the
// file.  A file that cannot be read raises the class library's errors only;
// the snippets read have text and editor options, numbers that increase
// strictly, and items whose names hold no line break or tab.
#include "webpagedesigner/HtmlPalette.h"

#include "rtl/Exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<TSnippletEntry> entries;
    try {
        entries = ReadSnippletFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        return 0;
    }
    int previous = -1;
    for (const TSnippletEntry& e : entries) {
        if (e.Text.isEmpty() || e.EditorOptions.isEmpty() || e.ID <= previous) std::abort();
        previous = e.ID;
        const IPtr<TSnippletItem> item(new TSnippletItem(e.Image, e.Title, e.Hint, e.Text, e.Action, e.ID, e.EditorOptions));
        if (e.Title.isEmpty()
            && (item->GetName().contains(u'\r') || item->GetName().contains(u'\n') || item->GetName().contains(u'\t')))
            std::abort();
        if (item->GetIDString() != QStringLiteral("HtmlItem%1").arg(e.ID)) std::abort();
    }
    return 0;
}
