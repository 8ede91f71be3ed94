// PolyxGetStringTable: the script is loaded into the source tokenizer in C
// mode with the code page of the LCID (for its lead bytes) and its string
// tables are read by the package's scanner.
#include "resscripttranslator/PolyxRCUtils.h"

#include "RCStringTables.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxZazaRaze.h"

#include <QFile>

namespace {

// The script's bytes as the tokenizer holds them, with its lead bytes.
bool loadScript(QIODevice& stream, std::uint32_t lcid, QByteArray& text, TPolyxLeadBytes& lead, int& codePage)
{
    TZazaRazeer parser;
    if (!parser.InitParser(stream, false)) return false;
    parser.SetIsCPP(true);
    parser.SetCaseSens(false);
    codePage = static_cast<int>(LCIDToCodePage(lcid));
    // Set before LeadBytes is read below, because the lead bytes depend on the code page.
    parser.SetCodePage(codePage);
    // Copied, since the parser and its buffer are gone when this function returns.
    text = QByteArray(parser.MemStart(), parser.MemSize());
    lead = parser.LeadBytes();
    return true;
}

template <class List, class Fill>
bool readFile(const QString& fileName, List& list, std::uint32_t lcid, QString* problem, Fill fill)
{
    // Cleared before the file is opened, so a failed open leaves an empty list, not the entries of
    // an earlier script.
    list.Clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (problem) *problem = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString());
        return false;
    }
    return fill(f);
}

bool scanInto(QIODevice& stream, std::uint32_t lcid, QString* problem, rcscan::Result& result, int& codePage)
{
    QByteArray text;
    TPolyxLeadBytes lead;
    // `problem` is not written on this path, so a caller can get false with no reason given.
    if (!loadScript(stream, lcid, text, lead, codePage)) return false;
    // Literals are not joined here, so each entry's start and size describe one literal in the
    // script. In 1 "a" "b" the entry is "a", and "b" is recorded as a stray token.
    result = rcscan::scan(text, lead, codePage, false);
    // A fault does not turn the result into false: the entries that could be read are still
    // delivered, and callers that need a faultless script must test `problem`.
    if (problem) *problem = result.problem;
    return true;
}

} // namespace

bool PolyxGetStringTable(QIODevice& stream, TPolyxStringPairList& list, std::uint32_t lcid, QString* problem)
{
    list.Clear();
    rcscan::Result result;
    int codePage = 0;
    if (!scanInto(stream, lcid, problem, result, codePage)) return false;
    for (const auto& e : result.entries) {
        const QString id = QString::fromLatin1(e.id);
        // The id fills both leading fields, and the text keeps its quotes.
        list.AddPair(id, id, rcscan::literalText(e.literal, codePage));
    }
    return true;
}

bool PolyxGetStringTable(QIODevice& stream, TPolyxStringIntPairList& list, std::uint32_t lcid, QString* problem)
{
    list.Clear();
    rcscan::Result result;
    int codePage = 0;
    if (!scanInto(stream, lcid, problem, result, codePage)) return false;
    for (const auto& e : result.entries) {
        const QString id = QString::fromLatin1(e.id);
        // Positions are in bytes and include the quotes: a literal "Hi" whose opening quote is at
        // offset 2 gives start 2 and size 4.
        list.AddItem(id, id, static_cast<std::int32_t>(e.start), static_cast<std::int32_t>(e.size), QString());
    }
    return true;
}

bool PolyxGetStringTable(const QString& fileName, TPolyxStringPairList& list, std::uint32_t lcid, QString* problem)
{
    // The lambda's QIODevice argument selects the stream overload, so this does not call itself.
    return readFile(fileName, list, lcid, problem,
                    [&](QIODevice& f) { return PolyxGetStringTable(f, list, lcid, problem); });
}

bool PolyxGetStringTable(const QString& fileName, TPolyxStringIntPairList& list, std::uint32_t lcid, QString* problem)
{
    return readFile(fileName, list, lcid, problem,
                    [&](QIODevice& f) { return PolyxGetStringTable(f, list, lcid, problem); });
}
