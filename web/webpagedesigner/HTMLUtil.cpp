// The designer's small helpers about pages, files and edit buffers.
#include "webpagedesigner/HTMLUtil.h"

#include "markupcompletion/MLSymbolManager.h"

#include <memory>

namespace {

std::unique_ptr<TMLSymbolManager>& localManager()
{
    static std::unique_ptr<TMLSymbolManager> manager;
    return manager;
}

} // namespace

bool IsASPMarkupFileExt(const QString& Ext)
{
    for (const char* e : {".aspx", ".master", ".ascx", ".ashx", ".asmx", ".asax"})
        if (Ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

TMLSymbolManager* LocalMLSymbolManager()
{
    auto& m = localManager();
    if (!m) {
        // It parses the designer's markup, not the text of the editor's top
        // view: that view's doctype must not become its schema.
        m = std::make_unique<TMLSymbolManager>();
        m->SetFollowsTopView(false);
    }
    return m.get();
}

QByteArray ReadFromEditReader(const IPtr<IOTAEditReader>& EditBuffer, qsizetype Position)
{
    QByteArray out;
    const IPtr<IOTAEditReader110> reader = Supports<IOTAEditReader110>(EditBuffer);
    if (!reader) return out;
    constexpr qsizetype kPiece = 2048;
    char piece[kPiece];
    for (;;) {
        const qsizetype n = reader->GetTextBytes(Position, piece, kPiece);
        if (n <= 0) break;
        out.append(piece, n);
        Position += n;
    }
    return out;
}

namespace HTMLUtil {
void finalization() { localManager().reset(); }
} // namespace HTMLUtil
