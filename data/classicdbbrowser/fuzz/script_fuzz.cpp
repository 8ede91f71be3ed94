// Fuzz harness of the classic explorer's script scanner: any bytes as a
// script, split with each delimiter configuration (";" with both comment
// kinds and doubled quotes, a GO line, a "---" line, ";" with a backslash
// escape).  Statements come out in order, without overlap and inside the
// text, and the walk ends; an unclosed quote or comment is the only refusal.
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExplMisc.h"

#include <cstdint>
#include <cstdlib>

namespace {

void split(ExplMisc::TScanner& s, const QByteArray& script)
{
    s.SetText(script);
    int previousEnd = 0; // 0-based: where the last statement's text ended
    try {
        while (s.Within()) {
            const int start = s.Location();
            if (start - 1 < previousEnd) std::abort(); // overlap
            const QByteArray stmt = s.GetStmt();
            const int end = s.Location() < 0 ? int(script.size()) : s.Location() - 1;
            if (s.Location() >= 0 && s.Location() <= start) std::abort(); // no progress
            if (end > script.size() || !script.mid(start - 1, end - start + 1).contains(stmt))
                std::abort(); // outside the text
            previousEnd = end;
        }
    } catch (const DbExplIF::ERuDError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray script(reinterpret_cast<const char*>(data), qsizetype(size));
    ExplMisc::TScanner sql;
    sql.SetStmtDelimit(';');
    sql.SetEscapeQuote(true);
    sql.SetComments({"--,", "/*,*/"});
    split(sql, script);
    ExplMisc::TScanner go;
    go.SetLineDelimit("GO");
    go.SetComments({"--,"});
    split(go, script);
    ExplMisc::TScanner dashes;
    dashes.SetLineDelimit("---");
    split(dashes, script);
    ExplMisc::TScanner escaped;
    escaped.SetStmtDelimit(';');
    escaped.SetEscape('\\');
    escaped.SetComments({"{,}"});
    split(escaped, script);
    return 0;
}
