// The host's template filter: variables, [!Name] fields, [!if]/[!endif]
// sections and [!for]/[!endfor] over a collection.
#include "hostdesign/ExpertFilter.h"

#include "rtl/FileUtils.h"
#include "rtl/Paths.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace {

// A template read into its sections: plain lines, [!if] and [!for] blocks.
struct TTemplateNode {
    enum Kind { Line, If, For };
    // Decides how text is read: Line keeps it as output, If looks it up as a variable, For as a
    // collection.
    Kind kind = Line;
    QString text; // a line with its line break; the name of an if or a for
    // Filled for If and For nodes and empty for a Line; nesting in the template becomes nesting
    // here.
    std::vector<TTemplateNode> children;
};

// Reads the template line by line and keeps a stack of open blocks. An opening tag pushes a node,
// a closing tag pops it into its parent, and other lines go to the innermost open block. Throws
// EExpertFilterError for a closing tag that does not match or a block left open, so expand works
// on balanced trees.
std::vector<TTemplateNode> parseTemplate(const QString& Template)
{
    // Block tags must stand alone on their line, with white space around them allowed, and match
    // in any letter case. With other text beside it a tag does not match here, and the line is
    // kept as plain text.
    static const QRegularExpression ifLine(QStringLiteral("^\\s*\\[!if=\\(([^)\\]]*)\\)\\]\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endifLine(QStringLiteral("^\\s*\\[!endif\\]\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forLine(QStringLiteral("^\\s*\\[!for=\\(([^)\\]]*)\\)\\]\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endforLine(QStringLiteral("^\\s*\\[!endfor\\]\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    std::vector<TTemplateNode> root;
    std::vector<TTemplateNode> open; // the blocks not closed yet, innermost last
    // Asked anew for each node, because a push or pop on open changes the innermost block and can
    // move the stored nodes.
    auto current = [&]() -> std::vector<TTemplateNode>& { return open.empty() ? root : open.back().children; };
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < Template.size()) {
        qsizetype end = Template.indexOf(QLatin1Char('\n'), pos);
        // The line break stays with its line, so output keeps the template's own line ends:
        // "a\r\nb" splits into "a\r\n" and "b". A last line without a break runs to the end of the
        // text.
        end = end < 0 ? Template.size() : end + 1;
        const QString line = Template.mid(pos, end - pos);
        pos = end;
        ++lineNo;
        // Tags are matched without the line break; the untouched line is what gets stored.
        const QString bare = QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (const auto m = ifLine.match(bare); m.hasMatch()) {
            // The tag line itself yields no node of its own, so it leaves no blank line in the
            // output.
            open.push_back({TTemplateNode::If, m.captured(1).trimmed(), {}});
            continue;
        }
        if (const auto m = forLine.match(bare); m.hasMatch()) {
            open.push_back({TTemplateNode::For, m.captured(1).trimmed(), {}});
            continue;
        }
        const bool endif = endifLine.match(bare).hasMatch();
        const bool endfor = !endif && endforLine.match(bare).hasMatch();
        if (endif || endfor) {
            const auto want = endif ? TTemplateNode::If : TTemplateNode::For;
            // Blocks must close in reverse order of opening: an [!endif] while a [!for] is
            // innermost is an error even if an [!if] is open further out.
            if (open.empty() || open.back().kind != want)
                throw EExpertFilterError(endif ? QStringLiteral("Line %1: [!endif] without [!if]").arg(lineNo)
                                               : QStringLiteral("Line %1: [!endfor] without [!for]").arg(lineNo));
            // Moved out and popped before current() is called, so the block lands in its parent.
            // With a for inside an if, current() is then the if's children; without the pop the
            // block would be added to itself.
            TTemplateNode done = std::move(open.back());
            open.pop_back();
            current().push_back(std::move(done));
            continue;
        }
        current().push_back({TTemplateNode::Line, line, {}});
    }
    // Reports the innermost open block only, without a line number.
    if (!open.empty())
        throw EExpertFilterError(open.back().kind == TTemplateNode::If
                                     ? QStringLiteral("[!if] without [!endif] at the end of the template")
                                     : QStringLiteral("[!for] without [!endfor] at the end of the template"));
    return root;
}

// Holds variables and collections under upper-case names, which makes lookups ignore case. Both
// stay set from one filter call to the next until Reset.
class TExpertFilter : public TInterfacedObject, public IExpertFilter {
public:
    KX_INTERFACES(IExpertFilter)

    void SetVariable(const QString& Name, const QString& Value) override { vars_.insert(Name.toUpper(), Value); }
    // An unknown name gives an empty string, the same as a variable set to empty.
    QString GetVariable(const QString& Name) override { return vars_.value(Name.toUpper()); }
    void Reset() override
    {
        vars_.clear();
        collections_.clear();
    }
    void SetCollection(const QString& Name, const TExpertValueSets& Entries) override
    {
        // Replaces the whole collection if the name is already there; entries are not merged.
        collections_.insert(Name.toUpper(), Entries);
    }

    QString FilterText(const QString& Template) override
    {
        QString out;
        QList<const TExpertValueSet*> scopes;
        // Parsing ends before expansion starts, so a malformed template throws before output is
        // built. Scopes starts empty: outside a [!for] names resolve to the variables and the
        // top-level collections.
        expand(parseTemplate(Template), scopes, out);
        return out;
    }

    QString FilterTemplate(const QString& Folder, const QString& FileName) override
    {
        // With an empty folder FileName is used as the path as it stands.
        const QString path = Folder.isEmpty() ? FileName : TPath::Combine(Folder, FileName);
        QByteArray bytes;
        QString error;
        if (!kx::readFileBytes(path, &bytes, &error))
            throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(path, error));
        return FilterText(QString::fromUtf8(bytes));
    }

private:
    // A name's value: the innermost entry that has it, else the variable.
    QString lookup(const QString& Name, const QList<const TExpertValueSet*>& Scopes) const
    {
        // Scopes is searched from the back because expand appends the inner loop's entry last; an
        // inner value hides an outer one of the same name. Within one entry the first match wins.
        for (qsizetype i = Scopes.size() - 1; i >= 0; --i)
            for (const auto& v : Scopes[i]->Values)
                if (v.first.compare(Name, Qt::CaseInsensitive) == 0) return v.second;
        return vars_.value(Name.toUpper());
    }
    // Resolves like lookup, so an entry can carry collections of its own for a nested [!for]. An
    // unknown name gives an empty set, and the loop body is then left out.
    TExpertValueSets collection(const QString& Name, const QList<const TExpertValueSet*>& Scopes) const
    {
        for (qsizetype i = Scopes.size() - 1; i >= 0; --i)
            for (const auto& c : Scopes[i]->Collections)
                if (c.first.compare(Name, Qt::CaseInsensitive) == 0) return c.second;
        return collections_.value(Name.toUpper());
    }
    // Walks the nodes in order and appends to Out, calling itself for the children of a block.
    // Scopes is shared by the whole recursion and is back to its former length when a call
    // returns.
    void expand(const std::vector<TTemplateNode>& Nodes, QList<const TExpertValueSet*>& Scopes, QString& Out) const
    {
        static const QRegularExpression field(QStringLiteral("\\[!([A-Za-z_][A-Za-z0-9_.]*)\\]"));
        for (const TTemplateNode& node : Nodes) {
            switch (node.kind) {
            case TTemplateNode::If:
                // Only the value TRUE, in any letter case, keeps the section. An unset name, "1"
                // or "yes" drops it.
                if (lookup(node.text, Scopes).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                    expand(node.children, Scopes, Out);
                break;
            case TTemplateNode::For: {
                // A local copy, since Scopes holds pointers to its entries while the body expands.
                const TExpertValueSets entries = collection(node.text, Scopes);
                for (const TExpertValueSet& entry : entries) {
                    Scopes.append(&entry);
                    expand(node.children, Scopes, Out);
                    Scopes.removeLast();
                }
                break;
            }
            case TTemplateNode::Line: {
                // Position just after the last field replaced. For "unit [!Name];" with Name set
                // to Foo, the match covers 5 to 12: "unit " is copied, then "Foo", and the rest
                // from 12 is ";".
                qsizetype last = 0;
                for (auto it = field.globalMatch(node.text); it.hasNext();) {
                    const auto m = it.next();
                    Out += node.text.mid(last, m.capturedStart() - last);
                    // A field without a value vanishes from the line. Inserted text is not scanned
                    // again, so a value that contains "[!Other]" comes out literally.
                    Out += lookup(m.captured(1), Scopes);
                    last = m.capturedEnd();
                }
                Out += node.text.mid(last);
                break;
            }
            }
        }
    }

    QHash<QString, QString> vars_;
    QHash<QString, TExpertValueSets> collections_;
};

} // namespace

IPtr<IExpertFilter> CoExpertFilter::Create() { return IPtr<IExpertFilter>(new TExpertFilter); }
