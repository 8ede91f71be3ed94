// Template code as text and sync-edit points (see CodeTemplatePoints.h).
#include "snippetmanager/CodeTemplatePoints.h"
#include "hostdesign/SyncEdit.h"

// ---- the tokenizer's points ----------------------------------------------------------------------

void TTemplateCodeParser::Parse(const QString& Code, const QString& Delimiter)
{
    // A parser can be used again: the points of the previous code are dropped, which also
    // invalidates pointers from GetTemplatePoint.
    FTemplatePoints.clear();
    // The tokenizer works on UTF-8, so the offsets it reports count bytes, not QChars. The
    // callback accepts every name; Process sorts out the unknown ones.
    TSyncEditTemplateParser p(Code.toUtf8(), Delimiter.toUtf8(), [](const QString&) { return true; });
    while (p.Next())
        if (p.Kind() == TSyncEditTemplateParser::Point) FTemplatePoints.emplace_back(p.Name(), p.Start(), p.End());
}

const TTemplatePoint* TTemplateCodeParser::GetTemplatePoint(int Index) const
{
    // An index out of range, negative included, gives null.
    return Index >= 0 && size_t(Index) < FTemplatePoints.size() ? &FTemplatePoints[size_t(Index)] : nullptr;
}

// ---- points --------------------------------------------------------------------------------------

int TSyncEditPoint::AddOffset(const TOTACharPos& Pos)
{
    // The returned index holds only until an earlier offset is removed: after RemoveOffset(0), the
    // former offset 1 is offset 0.
    FOffsets.append(Pos);
    return int(FOffsets.size()) - 1;
}

void TSyncEditPoint::RemoveOffset(int Index)
{
    if (Index >= 0 && Index < FOffsets.size()) FOffsets.removeAt(Index);
}

void TSyncEditPoint::SetOffset(int Index, const TOTACharPos& Pos)
{
    // Replaces an existing offset and never extends the list; any other index is ignored.
    if (Index >= 0 && Index < FOffsets.size()) FOffsets[Index] = Pos;
}

int TCodeTemplatePoints::AddPoint(const IPtr<IOTASyncEditPoint>& Point)
{
    FPoints.append(Point);
    return int(FPoints.size()) - 1;
}

void TCodeTemplatePoints::RemovePoint(const IPtr<IOTASyncEditPoint>& Point) { FPoints.removeAll(Point); }

// ---- processing ----------------------------------------------------------------------------------

namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// The text being built (UTF-8) with its running line and column: a line
// break is CR, LF, or either followed by the other; the first character
// after breaks that is no break gets the indent, and so does the end of a
// piece that ends with a break.
class Builder {
public:
    explicit Builder(QByteArray indent) : indent_(std::move(indent)) {}
    void append(const QByteArray& piece)
    {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const char c = piece.at(i);
            if (isBreak(c)) {
                out_ += c;
                // Two different break characters form one break, two equal ones are two breaks:
                // "\r\n" adds one line, "\n\n" adds two.
                if (i + 1 < piece.size() && isBreak(piece.at(i + 1)) && piece.at(i + 1) != c) out_ += piece.at(++i);
                ++line_;
                column_ = int(indent_.size());
                pendingIndent_ = true;
                continue;
            }
            if (pendingIndent_) {
                out_ += indent_;
                pendingIndent_ = false;
            }
            out_ += c;
            ++column_; // each byte of a character's UTF-8 form
        }
        // Process reads position() between pieces, so the indent already counted in the column
        // must be in the text by then.
        if (pendingIndent_) {
            out_ += indent_;
            pendingIndent_ = false;
        }
    }
    TOTACharPos position() const { return {column_, line_}; }
    const QByteArray& text() const { return out_; }

private:
    QByteArray indent_;
    QByteArray out_;
    int line_ = 0, column_ = 0;
    bool pendingIndent_ = false;
};

// Each line of the text (the first included) after `blanks` blanks.
QByteArray indentLines(const QByteArray& text, int blanks)
{
    // A negative count adds no blanks.
    const QByteArray pad(qMax(0, blanks), ' ');
    QByteArray out = pad;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        out += c;
        if (!isBreak(c)) continue;
        if (i + 1 < text.size() && isBreak(text.at(i + 1)) && text.at(i + 1) != c) out += text.at(++i);
        // No padding follows a final break: "a\nb\n" with 2 blanks becomes "  a\n  b\n".
        if (i + 1 < text.size()) out += pad;
    }
    return out;
}

IPtr<TSyncEditPoint> newPoint(const QString& name, const QString& text, bool editable, bool multiLine)
{
    IPtr<TSyncEditPoint> p(new TSyncEditPoint);
    p->SetName(name);
    p->SetText(text);
    p->SetEditable(editable);
    p->SetMultiLine(multiLine);
    return p;
}

} // namespace

void TCodeTemplatePoints::Process(const IPtr<IOTACodeTemplate>& Template, const IPtr<IOTATemplateArgs>& Args,
                                  int Indent, int SelectedIndent)
{
    if (!Template) return;
    const QString code = Template->GetCode();
    TTemplateCodeParser parser;
    parser.Parse(code, Template->GetDelimiter());
    // Code without points is taken over as it stands, without the indent that Builder adds after
    // line breaks.
    if (parser.Count() == 0) {
        FUpdatedCode = code;
        return;
    }
    const QByteArray utf8 = code.toUtf8();
    const auto arg = [&](const QString& name) { return Args ? Args->GetValue(name) : QString(); };
    // Three indents are at work: FSelectedIndent follows the line breaks of the whole output,
    // SelectedIndent pads the lines of the selected text, and Indent fills the "*" point. Later
    // lines of a selection therefore get the first two together.
    Builder out(FSelectedIndent.toUtf8());
    IPtr<TSyncEditPoint> endPoint;
    qsizetype at = 0;
    for (int i = 0; i < parser.Count(); ++i) {
        const TTemplatePoint* token = parser.GetTemplatePoint(i);
        // Offsets are in bytes, so the piece is cut from the UTF-8 form and not from the QString.
        out.append(utf8.mid(at, token->BufferOffsetStart() - at));
        QByteArray text;
        IPtr<TSyncEditPoint> point;
        const QString& name = token->Name();
        // Declared points come first, so a template that declares "end" or "selected" itself gets
        // an ordinary point for it.
        if (const IPtr<IOTACodeTemplatePoint> declared = Template->FindPoint(name)) {
            const QString given = arg(name);
            // An empty argument counts as not given and falls back on the declared value.
            const QString value = given.isEmpty() ? declared->GetValue() : given;
            text = value.toUtf8();
            // A repeated name, in whatever case, shares one point and only adds an offset. FPoints
            // is not cleared here, so points from before this call are found too.
            for (const auto& p : std::as_const(FPoints))
                if (p->GetName().compare(name, Qt::CaseInsensitive) == 0)
                    point = IPtr<TSyncEditPoint>(dynamic_cast<TSyncEditPoint*>(p.get()));
            if (!point) {
                point = newPoint(name, value, declared->GetEditable(), declared->GetMultiLine());
                point->SetHint(declared->GetToolTip());
                point->SetTemplate(Template);
                FPoints.append(IPtr<IOTASyncEditPoint>(point.get()));
            }
        } else if (name == QLatin1String("selected")) {
            text = indentLines(arg(QStringLiteral("selected")).toUtf8(), SelectedIndent);
            point = newPoint(name, QString::fromUtf8(text), false, false);
            FPoints.append(IPtr<IOTASyncEditPoint>(point.get()));
        } else if (name == QLatin1String("*")) {
            // Only blanks are inserted; no point is made, so there is nothing to edit here.
            text = QByteArray(qMax(0, Indent), ' ');
        } else if (name == QLatin1String("end")) {
            // Several "end" tokens share one point, with an offset for each.
            if (!endPoint) {
                endPoint = newPoint(name, QString(), false, false);
                FPoints.append(IPtr<IOTASyncEditPoint>(endPoint.get()));
            }
            point = endPoint;
        }
        if (point) point->AddOffset(out.position());
        out.append(text);
        // Continues behind the token, so the token itself never reaches the output.
        at = token->BufferOffsetEnd();
    }
    out.append(utf8.mid(at));
    FUpdatedCode = QString::fromUtf8(out.text());
}
