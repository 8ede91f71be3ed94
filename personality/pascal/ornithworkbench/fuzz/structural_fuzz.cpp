// libFuzzer harness of the structural-highlighting parser: the first two
// bytes choose the view's height and top row and an edit (an offset, a
// count to delete and whether to insert "begin "), the rest is the text
// (UTF-8).  The text is parsed whole, edited, and parsed again from the
// changed line; after each parse every block lies inside the text, ends at
// or after its start, sits one level below its parent, the root counts its
// children, and every mark lies on a line of the text.
#include "ornithworkbench/OrnithStructuralHighlighting.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace OrnithStructuralHighlighting;

namespace {

void check(TStructuralHighlighter& h, const TEditBuffer& Buffer, int Lines)
{
    const qsizetype size = Buffer.Text().size();
    int rootChildren = 0;
    for (const TVerdaneStructureBlock* b : h.Blocks()) {
        if (b->StartPos < 0 || b->StartPos > b->EndPos || b->EndPos > size) std::abort();
        if (b->StartLine < 1 || b->EndLine < b->StartLine || b->EndLine > Lines) std::abort();
        if (!b->Parent || b->Level != b->Parent->Level + 1) std::abort();
        rootChildren += b->Parent == h.RootBlock() ? 1 : 0;
    }
    if (rootChildren != h.RootBlock()->ChildCount) std::abort();
    for (const TVerdaneSpecialMark& m : h.SpecialTable()->Marks())
        if (m.Line < 1 || m.Line > Lines || m.Col < 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    IPtr<TEditBuffer> buffer(new TEditBuffer(QStringLiteral("/fuzz/u.pas"), text));
    buffer->View(0)->SetRows(1 + data[0] % 64);
    buffer->View(0)->SetTopRow(1 + data[0] / 64);
    TOrnithStructuralHighlighter h(buffer->GetTopView());
    const int cookie = buffer->Changed.Add([&h](int line) { h.Invalidate(line); });
    h.Refresh();
    check(h, *buffer, buffer->GetLinesInBuffer());
    const qsizetype at = text.isEmpty() ? 0 : qsizetype(data[1]) * text.size() / 256;
    buffer->Replace(at, data[1] % 4, (data[1] & 4) ? QStringLiteral("begin ") : QString());
    h.Refresh();
    check(h, *buffer, buffer->GetLinesInBuffer());
    buffer->Changed.Remove(cookie);
    return 0;
}
