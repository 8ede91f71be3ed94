// The save of a plain XLIFF notes document without its tree: the bytes that
// UpdateDocument followed by the indenting writer make of it, written
// straight from the items and the document's layout (PolyxNotesScan.h).
// Each element the document has stays where it stands, missing ones come at
// the end of their parent, alt-trans entries are written anew, units no
// item stands for go, and units of new items follow the others.
#include "translationkernel/PolyxNotes.h"

#include "PolyxLargeBuffers.h"
#include "PolyxNotesScan.h"
#include "translationkernel/PolyxUtils.h"

#include <QHash>

#include <algorithm>
#include <cstring>

#include <string>

namespace polyxnoteswrite {

// The bytes being written, grown by doubling; taken whole at the end
// without a copy.
class Buffer {
public:
    explicit Buffer(qsizetype capacity)
        : data_(std::max<qsizetype>(capacity, 4096), Qt::Uninitialized), at_(data_.data()), end_(at_ + data_.size())
    {
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
    }
    void append(const char* s, std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
        std::memcpy(at_, s, n);
        at_ += n;
    }
    void append(const char* s) { append(s, std::strlen(s)); }
    void append(const std::string& s) { append(s.data(), s.size()); }
    Buffer& operator+=(const char* s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(const std::string& s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(char c)
    {
        append(&c, 1);
        return *this;
    }
    std::size_t size() const { return static_cast<std::size_t>(at_ - data_.constData()); }
    void resize(std::size_t n) { at_ = data_.data() + n; }
    QByteArray take()
    {
        data_.truncate(static_cast<qsizetype>(size()));
        return std::move(data_);
    }

private:
    void grow(std::size_t n)
    {
        const std::size_t used = size();
        data_.resize(static_cast<qsizetype>(std::max(used * 2, used + n)));
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
        at_ = data_.data() + used;
        end_ = data_.data() + data_.size();
    }
    QByteArray data_;
    char* at_;
    char* end_;
};

// The escapes of the document's serializer; like it, a text ends at a NUL.
// Runs without a character to escape are copied whole.
template <bool Attribute>
void escapeInto(Buffer& out, const QByteArray& s)
{
    const char* p = s.constData();
    const char* const end = p + s.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char* with;
        switch (*p) {
        case '\0': out.append(run, static_cast<std::size_t>(p - run)); return;
        case '&': with = "&amp;"; break;
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        case '"':
            if (!Attribute) continue;
            with = "&quot;";
            break;
        case '\t':
            if (!Attribute) continue;
            with = "&#9;";
            break;
        case '\n':
            if (!Attribute) continue;
            with = "&#10;";
            break;
        case '\r':
            if (!Attribute) continue;
            with = "&#13;";
            break;
        default: continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        out.append(with);
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

void escapeText(Buffer& out, const QByteArray& s) { escapeInto<false>(out, s); }
void escapeAttribute(Buffer& out, const QByteArray& s) { escapeInto<true>(out, s); }

// A string of ASCII characters is escaped as it stands; any other goes
// through its UTF-8 form.
template <bool Attribute>
void escapeString(Buffer& out, const QString& s)
{
    const QChar* const begin = s.constData();
    const QChar* const end = begin + s.size();
    for (const QChar* p = begin; p < end; ++p)
        if (p->unicode() >= 0x80) return escapeInto<Attribute>(out, s.toUtf8());
    char run[256];
    std::size_t n = 0;
    for (const QChar* p = begin; p < end; ++p) {
        const char c = static_cast<char>(p->unicode());
        if (c == '\0') break;
        const bool plain =
            c != '&' && c != '<' && c != '>' && (!Attribute || (c != '"' && c != '\t' && c != '\n' && c != '\r'));
        if (plain && n < sizeof run) {
            run[n++] = c;
            continue;
        }
        out.append(run, n);
        n = 0;
        if (plain) run[n++] = c;
        else escapeInto<Attribute>(out, QByteArray(1, c));
    }
    out.append(run, n);
}

class Writer {
public:
    explicit Writer(Buffer& out) : out_(out)
    {
        const QByteArray step = DefaultIndentStr.toUtf8();
        for (int i = 1; i < Levels; ++i) indents_[i] = indents_[i - 1] + step.toStdString();
    }

    void indent(int level) { out_ += indents_[level]; }
    // An element holding elements: its start tag on a line at `level`.
    void open(int level, const char* name) { openTag(level, name) += ">\r\n"; }
    Buffer& openTag(int level, const char* name)
    {
        indent(level);
        out_ += '<';
        out_ += name;
        return out_;
    }
    // A value of our own that needs no escape.
    void attribute(const char* name, const char* value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        out_ += value;
        out_ += '"';
    }
    void attribute(const char* name, const QString& value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escapeString<true>(out_, value);
        out_ += '"';
    }
    void attribute(const char* name, const QByteArray& value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escapeAttribute(out_, value);
        out_ += '"';
    }
    void close(int level, const char* name)
    {
        indent(level);
        out_ += "</";
        out_ += name;
        out_ += ">\r\n";
    }
    // An element holding one text node; `attrs` writes its attributes.
    template <typename Attrs>
    void text(int level, const char* name, const QString& text, Attrs attrs)
    {
        openTag(level, name);
        attrs();
        out_ += '>';
        escapeString<false>(out_, text);
        out_ += "</";
        out_ += name;
        out_ += ">\r\n";
    }
    void text(int level, const char* name, const QString& value)
    {
        text(level, name, value, [] {});
    }
    void prop(int level, const char* type, const QString& value)
    {
        text(level, "prop", value, [&] { attribute("prop-type", type); });
    }

private:
    // The deepest element written is a property of an alt-trans entry.
    static constexpr int Levels = 7;
    Buffer& out_;
    std::string indents_[Levels];
};

// The children a save leaves in a unit, in order: those it had (less a
// target or note no longer wanted), then the ones it adds.
std::string unitChildren(const std::string& had, bool target, bool note)
{
    std::string r;
    for (const char c : had)
        if ((c != 't' || target) && (c != 'n' || note)) r += c;
    for (const char c : {'s', 't', 'n', 'g'}) {
        const bool wanted = c == 's' || c == 'g' || (c == 't' && target) || (c == 'n' && note);
        if (wanted && had.find(c) == std::string::npos) r += c;
    }
    return r;
}

// The properties of a group: those it had, then the missing known ones.
std::string groupProps(const std::string& had, int known)
{
    std::string r = had;
    for (int i = 0; i < known; ++i)
        if (r.find(static_cast<char>('0' + i)) == std::string::npos) r += static_cast<char>('0' + i);
    return r;
}

} // namespace polyxnoteswrite

using namespace polyxnoteswrite;

bool TPolyxCustomNotesFile::SaveStreamed(QByteArray& out, const QString& origTag,
                                         std::shared_ptr<polyxnotesscan::Layout>& next)
{
    if (!FLayout || !FLayout->Plain) return false;
    const polyxnotesscan::Layout& layout = *FLayout;
    const int count = FItems->GetCount();
    std::vector<IPtr<IPolyxNotesItem>> items;
    items.reserve(static_cast<std::size_t>(count));
    QHash<QString, int> byId;
    byId.reserve(count);
    for (int i = 0; i < count; ++i) {
        IPtr<IPolyxNotesItem> item = FItems->GetI(i);
        if (!item) continue;
        // Two items of one id write one unit in turn: the tree does that.
        if (byId.contains(item->GetID())) return false;
        byId.insert(item->GetID(), static_cast<int>(items.size()));
        items.push_back(std::move(item));
    }
    // A subclass that writes properties of its own needs the tree.
    if (!items.empty()) {
        const Document scratch = CreateNewDocument();
        FCustomPropsUnwritten = false;
        WriteCustomProp(scratch.createElement(QStringLiteral("prop-group")), items.front());
        if (!FCustomPropsUnwritten) return false;
    }
    // Each item's unit: the first unit of its id; the others go.
    std::vector<int> unitItem(layout.Units.size(), -1);
    std::vector<char> placed(items.size(), 0);
    for (std::size_t u = 0; u < layout.Units.size(); ++u) {
        const auto it = byId.constFind(layout.Units[u].ID);
        if (it == byId.constEnd() || placed[static_cast<std::size_t>(*it)]) continue;
        placed[static_cast<std::size_t>(*it)] = 1;
        unitItem[u] = *it;
    }

    auto shape = std::make_shared<polyxnotesscan::Layout>();
    shape->FileAttributes = layout.FileAttributes;
    shape->HasBody = true;
    shape->HeaderProps = groupProps(layout.HeaderProps, 6);
    shape->Units.reserve(items.size());

    Buffer text(FSource.size() + FSource.size() / 8);
    Writer w(text);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    if (FDoctype) {
        text += "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" "
                "\"http://www.oasis-open.org/committees/xliff/documents/xliff.dtd\">\r\n";
    }
    text += "<xliff version=\"1.0\">\r\n";
    w.openTag(1, "file");
    for (const auto& [name, value] : layout.FileAttributes) w.attribute(name.constData(), value);
    text += ">\r\n";
    w.open(2, "header");
    w.openTag(3, "prop-group");
    w.attribute("name", QByteArrayLiteral("PolyxHeaderProp"));
    text += ">\r\n";
    for (const char p : shape->HeaderProps) {
        switch (p - '0') {
        case 0: w.prop(4, "Version", FStats->GetVersion()); break;
        case 1: w.prop(4, "SelfDateTime", PolyxFloatToStr(FStats->GetSelfDateTime())); break;
        case 2: w.prop(4, "OrigDateTime", PolyxFloatToStr(FStats->GetOrigDateTime())); break;
        case 3: w.prop(4, "XlatDateTime", PolyxFloatToStr(FStats->GetXlatDateTime())); break;
        case 4: w.prop(4, "Translated", QString::number(FStats->GetTranslated())); break;
        default: w.prop(4, "UnTranslated", QString::number(FStats->GetUnTranslated())); break;
        }
    }
    w.close(3, "prop-group");
    w.close(2, "header");

    const QByteArray lang = origTag.toUtf8();
    const QByteArray fieldGroup = QByteArrayLiteral("PolyxFieldProp");
    auto writeUnit = [&](const IPtr<IPolyxNotesItem>& item, const polyxnotesscan::Layout::UnitShape* had) -> bool {
        const QString orig = item->GetOrigText();
        const QString xlat = item->GetXlatText();
        const bool target = !xlat.isEmpty() && xlat != orig;
        const QString comment = item->GetComment();
        const bool note = !comment.isEmpty();
        const QString created = PolyxFloatToStr(item->GetCreated());
        // An empty value leaves a property as it was, which is not known here.
        if (created.isEmpty()) return false;
        polyxnotesscan::Layout::UnitShape now;
        now.ID = item->GetID();
        now.Children = unitChildren(had ? had->Children : std::string(), target, note);
        now.Props = groupProps(had ? had->Props : std::string(), 2);
        w.openTag(3, "trans-unit");
        w.attribute("id", now.ID);
        w.attribute("resname", item->GetResName());
        text += ">\r\n";
        for (const char c : now.Children) {
            switch (c) {
            case 's': w.text(4, "source", orig); break;
            case 't': w.text(4, "target", xlat); break;
            case 'n': w.text(4, "note", comment, [&] { w.attribute("xml:lang", lang); }); break;
            default:
                w.openTag(4, "prop-group");
                w.attribute("name", fieldGroup);
                text += ">\r\n";
                for (const char p : now.Props) {
                    if (p == '0') w.prop(5, "Created", created);
                    else w.prop(5, "Status", QString::number(static_cast<int>(item->GetStatus())));
                }
                w.close(4, "prop-group");
            }
        }
        // alt-trans entries are made from the oldest, each before the one
        // made just before it, so they stand newest first; an entry gets a
        // source when it differs from the one made before it.
        struct AltEntry {
            int Index;
            bool Source;
        };
        std::vector<AltEntry> alts;
        QString previousSource;
        for (int i = item->GetPrevCount() - 1; i >= 0; --i) {
            const QString prevOrig = item->GetPrevOrigText(i);
            if (prevOrig.isEmpty() || item->GetPrevXlatText(i).isEmpty()) continue;
            alts.push_back({i, alts.empty() || prevOrig != previousSource});
            previousSource = prevOrig;
        }
        for (auto a = alts.rbegin(); a != alts.rend(); ++a) {
            w.open(4, "alt-trans");
            if (a->Source) w.text(5, "source", item->GetPrevOrigText(a->Index));
            w.text(5, "target", item->GetPrevXlatText(a->Index));
            w.openTag(5, "prop-group");
            w.attribute("name", fieldGroup);
            text += ">\r\n";
            const QString tagName = item->GetPrevTagName(a->Index);
            if (!tagName.isEmpty()) w.prop(6, "TagName", tagName);
            w.prop(6, "Modified", PolyxFloatToStr(item->GetPrevModified(a->Index)));
            w.close(5, "prop-group");
            w.close(4, "alt-trans");
        }
        w.close(3, "trans-unit");
        shape->Units.push_back(std::move(now));
        return true;
    };

    const std::size_t bodyAt = text.size();
    w.open(2, "body");
    const std::size_t unitsAt = text.size();
    for (std::size_t u = 0; u < layout.Units.size(); ++u)
        if (unitItem[u] >= 0 && !writeUnit(items[static_cast<std::size_t>(unitItem[u])], &layout.Units[u]))
            return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!placed[i] && !writeUnit(items[i], nullptr)) return false;
    if (text.size() == unitsAt) {
        // A body without units is an empty element.
        text.resize(bodyAt);
        w.indent(2);
        text += "<body/>\r\n";
    } else {
        w.close(2, "body");
    }
    w.close(1, "file");
    text += "</xliff>\r\n";
    out = text.take();
    next = std::move(shape);
    return true;
}
