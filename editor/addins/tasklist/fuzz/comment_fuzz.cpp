// Fuzz harness of to-do comments: any bytes through the comment scanner and
// ParseToDoComment.  The scanner moves forward inside the text and ends;
// every part lies inside the text; and an item written back through
// FormatItem and a Pascal comment parses to the same fields (line breaks
// made CR LF as the comment makes them).  The same bytes as a Pascal and a
// C source: each comment the updaters' walk reports lies inside the text
// after the one before, and its parts inside the comment.
#include "tasklist/IDEToDoUtils.h"

#include "ornithhostcore/SourceToDoUpdaters.h"

#include "hostdesign/Idetodointf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString cfzBreaks(QString S)
{
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    S.replace(u'\r', u'\n');
    S.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return S;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TCommentScanner s;
    s.StartScannerString(bytes);
    for (int steps = 0; s.TokenKind() != TCommentScanner::tkEnd; s.NextToken()) {
        if (s.GetTokenPos() < 1 || s.GetTokenLength() <= 0 || s.GetTokenPos() + s.GetTokenLength() > bytes.size() + 1)
            std::abort();
        if (++steps > bytes.size() + 1) std::abort();
    }
    if (s.GetTokenPos() != bytes.size() + 1) std::abort();

    for (TSourceLanguage language : {TSourceLanguage::Pascal, TSourceLanguage::C}) {
        int after = 1;
        WalkSourceComments(bytes, language, [&](QByteArrayView Comment, int Position) {
            if (Position < after || Comment.isEmpty() || Position + Comment.size() > bytes.size() + 1) std::abort();
            if (QByteArrayView(bytes).sliced(Position - 1, Comment.size()) != Comment) std::abort();
            after = Position + int(Comment.size());
            if (const std::optional<TToDoParts> c = ParseToDoComment(Comment, Position))
                if (c->CommentEndPos != after || c->Text.EndPos > Comment.size() + 1) std::abort();
        });
    }

    const std::optional<TToDoParts> p = ParseToDoComment(bytes, 1);
    if (!p) return 0;
    for (const TToDoSymbol& sym : {p->ToDo, p->Text, p->Owner, p->Category, p->Priority}) {
        if (sym.StartPos == 0) continue;
        if (sym.StartPos < 1 || sym.EndPos < sym.StartPos || sym.EndPos > bytes.size() + 1) std::abort();
    }
    if (p->CommentEndPos != bytes.size() + 1) std::abort();

    const QString text = ToDoText(bytes, *p);
    const QString owner = ToDoOwner(bytes, *p), category = ToDoCategory(bytes, *p);
    const int priority = ToDoPriority(bytes, *p);
    const bool checked = ToDoChecked(bytes, *p);
    QByteArray again = MakePascalComment(kx::FormatItem(text, owner, category, priority, checked)).toUtf8();
    again.chop(2);
    const std::optional<TToDoParts> q = ParseToDoComment(again, 1);
    if (!q || ToDoText(again, *q) != cfzBreaks(text) || ToDoOwner(again, *q) != cfzBreaks(owner)
        || ToDoCategory(again, *q) != cfzBreaks(category) || ToDoPriority(again, *q) != priority
        || ToDoChecked(again, *q) != checked)
        std::abort();
    return 0;
}
