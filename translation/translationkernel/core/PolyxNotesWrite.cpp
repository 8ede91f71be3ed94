// The save of a plain XLIFF notes document without its tree: the bytes that
// UpdateDocument followed by the indenting writer make of it, written
// straight from the items and the document's layout (PolyxNotesScan.h).
// Each element the document has stays where it stands, missing ones come at
// the end of their parent, alt-trans entries are written anew, units no
// item stands for go, and units of new items follow the others.
#include "translationkernel/PolyxNotes.h"

#include "PolyxLargeBuffers.h"
#include "PolyxNotesEscape.h"
#include "PolyxNotesFileDetail.h"
#include "PolyxNotesScan.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <string>
#include <typeinfo>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace polyxnoteswrite {

class Writer {
public:
    explicit Writer(Buffer& out) : out_(out)
    {
        const QByteArray step = DefaultIndentStr.toUtf8();
        out_.Doubt = out_.Doubt || doubtful(step);
        for (int i = 1; i < Levels; ++i) indents_[i] = indents_[i - 1] + step.toStdString();
    }

    const std::string& indentOf(int level) const { return indents_[level]; }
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
        escapeInto<true>(out_, value, out_.Doubt);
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

// What a unit is written from: the fields of one of the base's own items
// where they stand, or copies of what another kind of item answers.
struct UnitFields {
    const QString* ID;
    const QString* ResName;
    const QString* Orig;
    const QString* Xlat;
    const QString* Comment;
    TDateTime Created;
    int Status;
    const TPolyxStringPair* Prev;
    int PrevCount;
};

struct ItemCopy {
    QString ID, ResName, Orig, Xlat, Comment;
    std::vector<TPolyxStringPair> Prev;
};

// How many items ahead their ids are fetched.
constexpr int IdsAhead = 8;

// How many units ahead the texts are fetched.
constexpr std::size_t Ahead = 6;

void prefetchTexts(const UnitFields& item)
{
    __builtin_prefetch(item.ID->constData());
    __builtin_prefetch(item.Orig->constData());
    __builtin_prefetch(item.Xlat->constData());
    __builtin_prefetch(item.Comment->constData());
    __builtin_prefetch(item.Prev);
    for (int i = 0; i < std::min(item.PrevCount, 2); ++i) {
        __builtin_prefetch(item.Prev[i].FOrigText.constData());
        __builtin_prefetch(item.Prev[i].FXlatText.constData());
    }
}

// Dates as the text of their property, each distinct value converted once
// (the items of one run share their dates).
class DateTexts {
public:
    // Null when the date converts to an empty text.
    const std::string* of(TDateTime value, bool& doubt)
    {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        Slot& slot = slots_[(bits ^ (bits >> 17) ^ (bits >> 41)) % slots_.size()];
        if (!slot.Used || slot.Bits != bits) {
            const QString text = PolyxFloatToStr(value);
            slot.Used = true;
            slot.Bits = bits;
            slot.Empty = text.isEmpty();
            slot.Text = escapedText(text, doubt);
        }
        return slot.Empty ? nullptr : &slot.Text;
    }

private:
    struct Slot {
        bool Used = false;
        bool Empty = false;
        std::uint64_t Bits = 0;
        std::string Text;
    };
    std::array<Slot, 64> slots_;
};

// The lines of a unit, each start made once with its indentation.
struct UnitLines {
    UnitLines(const Writer& w, const QByteArray& lang, bool& doubt)
    {
        auto at = [&](int level, const char* text) { return w.indentOf(level) + text; };
        auto piece = [&](int level, const char* text) { return Piece(at(level, text)); };
        Open = piece(3, "<trans-unit id=\"");
        Source = piece(4, "<source>");
        Target = piece(4, "<target>");
        std::string langValue;
        escapeInto<true>(langValue, lang, doubt);
        Note = Piece(at(4, "<note xml:lang=\"") + langValue + "\">");
        Group = piece(4, "<prop-group name=\"PolyxFieldProp\">\r\n");
        Created = piece(5, "<prop prop-type=\"Created\">");
        Status = piece(5, "<prop prop-type=\"Status\">");
        GroupEnd = piece(4, "</prop-group>\r\n");
        Alt = piece(4, "<alt-trans>\r\n");
        AltSource = piece(5, "<source>");
        AltTarget = piece(5, "<target>");
        AltGroup = piece(5, "<prop-group name=\"PolyxFieldProp\">\r\n");
        AltTagName = piece(6, "<prop prop-type=\"TagName\">");
        AltModified = piece(6, "<prop prop-type=\"Modified\">");
        AltEnd = Piece(at(5, "</prop-group>\r\n") + at(4, "</alt-trans>\r\n"));
        End = piece(3, "</trans-unit>\r\n");
    }
    Piece Open, Source, Target, Note, Group, Created, Status, GroupEnd, Alt, AltSource, AltTarget, AltGroup, AltTagName,
        AltModified, AltEnd, End;
};

constexpr char ResNameAttr[] = "\" resname=\"";
constexpr char UnitStartEnd[] = "\">\r\n";
constexpr char SourceEnd[] = "</source>\r\n";
constexpr char TargetEnd[] = "</target>\r\n";
constexpr char NoteEnd[] = "</note>\r\n";
constexpr char PropEnd[] = "</prop>\r\n";

template <std::size_t N>
void append(Buffer& out, const char (&s)[N])
{
    out.append(s, N - 1);
}

// A property whose value is ready to be written.
void prop(Buffer& out, const Piece& head, const std::string& value)
{
    char* at = head.put(out.room(head.size() + value.size() + sizeof PropEnd + TailRoom));
    at = put(at, value);
    out.done(put(at, PropEnd, sizeof PropEnd - 1));
}

template <std::size_t N>
void textLine(Buffer& out, const Piece& head, const QString& s, const char (&tail)[N])
{
    escaped<false>(out, head, s, tail, N - 1);
}

// Hands the text to a file being saved as it is made, a block at a time,
// and has the system start writing each block to the disk, so that the
// flush that ends the save waits for little more than the last block.
// Only a QSaveFile is fed before the text is whole: a save that fails
// leaves nothing of it.
class Sink {
public:
    explicit Sink(QIODevice& device) : device_(device), file_(qobject_cast<QSaveFile*>(&device)) {}
    // Called as the text grows.
    void feed(const Buffer& text)
    {
        if (file_ && text.size() - written_ >= Block) send(text.data(), text.size());
    }
    // The rest, once the text is whole.
    void finish(const QByteArray& text) { send(text.constData(), static_cast<std::size_t>(text.size())); }

private:
    void send(const char* text, std::size_t size)
    {
        const auto n = static_cast<qint64>(size - written_);
        if (n == 0) return;
        const qint64 at = device_.pos();
        if (device_.write(text + written_, n) != n) throw EStreamError(QStringLiteral("Stream write error"));
        written_ = size;
#ifdef __linux__
        // Only a start: what it does not start, the flush at the commit
        // writes (and reports).
        if (file_ && file_->flush()) ::sync_file_range(file_->handle(), at, n, SYNC_FILE_RANGE_WRITE);
#else
        Q_UNUSED(at);
#endif
    }
    static constexpr std::size_t Block = std::size_t(1) << 20;
    QIODevice& device_;
    QSaveFile* const file_;
    std::size_t written_ = 0;
};

// Writes units.
class UnitWriter {
public:
    UnitWriter(const UnitLines& lines, DateTexts& dates) : lines_(lines), dates_(dates) {}

    // The unit of `item` into `text`, its shape into `now` (`had`: the unit
    // it stands in for, if any).  The item's date converts to a text (the
    // caller saw to that).
    void write(Buffer& text, const UnitFields& item, const polyxnotesscan::Layout::UnitShape* had,
               polyxnotesscan::Layout::UnitShape& now)
    {
        const QString& orig = *item.Orig;
        const QString& xlat = *item.Xlat;
        const bool target = !xlat.isEmpty() && xlat != orig;
        const bool note = !item.Comment->isEmpty();
        const std::string* const created = dates_.of(item.Created, text.Doubt);
        now.ID = *item.ID;
        now.Children = unitChildren(had ? had->Children : std::string(), target, note);
        now.Props = groupProps(had ? had->Props : std::string(), 2);
        const std::size_t idAt = text.size() + lines_.Open.size();
        escaped<true>(text, lines_.Open, *item.ID, ResNameAttr, sizeof ResNameAttr - 1);
        if (item.ResName == item.ID) {
            // The name is the id: its bytes are those just written.
            const std::size_t idSize = text.size() - (sizeof ResNameAttr - 1) - idAt;
            char* const at = text.room(idSize + sizeof UnitStartEnd);
            std::memcpy(at, text.data() + idAt, idSize);
            text.done(put(at + idSize, UnitStartEnd, sizeof UnitStartEnd - 1));
        } else {
            escaped<true>(text, NoPiece, *item.ResName, UnitStartEnd, sizeof UnitStartEnd - 1);
        }
        for (const char c : now.Children) {
            switch (c) {
            case 's': textLine(text, lines_.Source, orig, SourceEnd); break;
            case 't': textLine(text, lines_.Target, xlat, TargetEnd); break;
            case 'n': textLine(text, lines_.Note, *item.Comment, NoteEnd); break;
            default:
                append(text, lines_.Group);
                for (const char p : now.Props) {
                    if (p == '0') {
                        prop(text, lines_.Created, created ? *created : std::string());
                    } else {
                        char digits[16];
                        const auto r = std::to_chars(digits, digits + sizeof digits, item.Status);
                        prop(text, lines_.Status, std::string(digits, r.ptr));
                    }
                }
                append(text, lines_.GroupEnd);
            }
        }
        // alt-trans entries are made from the oldest, each before the one
        // made just before it, so they stand newest first; an entry gets a
        // source when it differs from the one made before it.
        alts_.clear();
        const QString* previous = nullptr;
        for (int i = item.PrevCount - 1; i >= 0; --i) {
            const TPolyxStringPair& entry = item.Prev[i];
            if (entry.FOrigText.isEmpty() || entry.FXlatText.isEmpty()) continue;
            alts_.push_back({i, !previous || entry.FOrigText != *previous});
            previous = &entry.FOrigText;
        }
        for (auto a = alts_.rbegin(); a != alts_.rend(); ++a) {
            const TPolyxStringPair& entry = item.Prev[a->first];
            append(text, lines_.Alt);
            if (a->second) textLine(text, lines_.AltSource, entry.FOrigText, SourceEnd);
            textLine(text, lines_.AltTarget, entry.FXlatText, TargetEnd);
            append(text, lines_.AltGroup);
            if (!entry.FTagName.isEmpty()) textLine(text, lines_.AltTagName, entry.FTagName, PropEnd);
            const std::string* const modified = dates_.of(entry.FModified, text.Doubt);
            prop(text, lines_.AltModified, modified ? *modified : std::string());
            append(text, lines_.AltEnd);
        }
        append(text, lines_.End);
    }

private:
    const UnitLines& lines_;
    DateTexts& dates_;
    // Each alt-trans entry written: its history index, and whether it has
    // a source.
    std::vector<std::pair<int, bool>> alts_;
};

// A unit to write: its item, and the unit of the document it stands in for.
struct PlannedUnit {
    std::size_t Item;
    const polyxnotesscan::Layout::UnitShape* Had;
};

} // namespace polyxnoteswrite

using namespace polyxnoteswrite;

bool TPolyxCustomNotesFile::SaveStreamed(QIODevice& stream, QByteArray& out, const QString& origTag,
                                         std::shared_ptr<polyxnotesscan::Layout>& next)
{
    if (!FLayout || !FLayout->Plain) return false;
    Buffer text(FSource.size() + FSource.size() / 8);
    DateTexts dates;
    const polyxnotesscan::Layout& layout = *FLayout;
    // The list stays as it is while the items are read, and holds them: the
    // base's own list is read in place.
    struct ListLock {
        IPolyxNotesItems& List;
        explicit ListLock(IPolyxNotesItems& list) : List(list) { List.Lock(); }
        ~ListLock() { List.Unlock(); }
    } lock(*FItems);
    const auto* const list = dynamic_cast<const TPolyxNotesItems*>(FItems.get());
    const int count = FItems->GetCount();
    // The base's own items are read where their fields stand; others
    // through the item interface, once.
    std::vector<UnitFields> fields;
    fields.reserve(static_cast<std::size_t>(count));
    std::vector<ItemCopy> copies;
    int first = -1;
    // The ids stay with the items until the save is done.
    QHash<QStringView, int> byId;
    byId.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The items lie all over the heap: each is fetched a few ahead, and
        // then its id.
        if (list && i + 2 * IdsAhead < count)
            __builtin_prefetch(list->list_[static_cast<std::size_t>(i + 2 * IdsAhead)].get());
        if (list && i + IdsAhead < count) {
            if (const auto* const next =
                    polyxnotesfile_detail::ownItem(list->list_[static_cast<std::size_t>(i + IdsAhead)].get()))
                __builtin_prefetch(next->FID.constData());
        }
        const TPolyxNotesItem* const own =
            list ? polyxnotesfile_detail::ownItem(list->list_[static_cast<std::size_t>(i)].get()) : nullptr;
        IPtr<IPolyxNotesItem> item;
        if (!own) {
            item = FItems->GetI(i);
            if (!item) continue;
        }
        UnitFields f;
        if (own) {
            f = {&own->FID,
                 own->FResName.isEmpty() ? &own->FID : &own->FResName,
                 &own->FOrigText,
                 &own->FXlatText,
                 &own->FComment,
                 own->FCreated,
                 static_cast<int>(own->FStatus),
                 own->FList.data(),
                 static_cast<int>(own->FList.size())};
        } else {
            if (copies.empty()) copies.reserve(static_cast<std::size_t>(count));
            ItemCopy& c = copies.emplace_back();
            c.ID = item->GetID();
            c.ResName = item->GetResName();
            c.Orig = item->GetOrigText();
            c.Xlat = item->GetXlatText();
            c.Comment = item->GetComment();
            c.Prev.resize(static_cast<std::size_t>(std::max(item->GetPrevCount(), 0)));
            for (std::size_t k = 0; k < c.Prev.size(); ++k) {
                const int at = static_cast<int>(k);
                c.Prev[k] = {item->GetPrevOrigText(at), item->GetPrevXlatText(at), item->GetPrevTagName(at),
                             item->GetPrevModified(at)};
            }
            f = {&c.ID,
                 &c.ResName,
                 &c.Orig,
                 &c.Xlat,
                 &c.Comment,
                 item->GetCreated(),
                 static_cast<int>(item->GetStatus()),
                 c.Prev.data(),
                 static_cast<int>(c.Prev.size())};
        }
        // An empty value leaves a property as it was, which is not known here.
        if (!dates.of(f.Created, text.Doubt)) return false;
        // Two items of one id write one unit in turn: the tree does that.
        const qsizetype known = byId.size();
        byId.insert(QStringView(*f.ID), static_cast<int>(fields.size()));
        if (byId.size() == known) return false;
        if (first < 0) first = i;
        fields.push_back(f);
    }
    // A subclass that writes properties of its own needs the tree.
    if (first >= 0) {
        const Document scratch = CreateNewDocument();
        FCustomPropsUnwritten = false;
        WriteCustomProp(scratch.createElement(QStringLiteral("prop-group")), FItems->GetI(first));
        if (!FCustomPropsUnwritten) return false;
    }
    // Each item's unit: the first unit of its id; the others go.
    std::vector<int> unitItem(layout.Units.size(), -1);
    std::vector<char> placed(fields.size(), 0);
    for (std::size_t u = 0; u < layout.Units.size(); ++u) {
        // Mostly the items stand in the order of their units.
        int at = -1;
        if (u < fields.size() && !placed[u] && layout.Units[u].ID == *fields[u].ID) {
            at = static_cast<int>(u);
        } else if (const auto it = byId.constFind(QStringView(layout.Units[u].ID)); it != byId.constEnd()) {
            at = *it;
        }
        if (at < 0 || placed[static_cast<std::size_t>(at)]) continue;
        placed[static_cast<std::size_t>(at)] = 1;
        unitItem[u] = at;
    }

    auto shape = std::make_shared<polyxnotesscan::Layout>();
    shape->FileAttributes = layout.FileAttributes;
    shape->HasBody = true;
    shape->HeaderProps = groupProps(layout.HeaderProps, 6);

    Writer w(text);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    if (FDoctype) {
        text += "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" "
                "\"http://www.oasis-open.org/committees/xliff/documents/xliff.dtd\">\r\n";
    }
    text += "<xliff version=\"1.0\">\r\n";
    w.openTag(1, "file");
    for (const auto& [name, value] : layout.FileAttributes) {
        text.Doubt = text.Doubt || doubtful(name);
        w.attribute(name.constData(), value);
    }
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
    const UnitLines lines(w, lang, text.Doubt);
    // The units in the order they are written: those of the document that
    // keep their item, then the new items' units.
    std::vector<PlannedUnit> plan;
    plan.reserve(fields.size());
    for (std::size_t u = 0; u < layout.Units.size(); ++u)
        if (unitItem[u] >= 0) plan.push_back({static_cast<std::size_t>(unitItem[u]), &layout.Units[u]});
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!placed[i]) plan.push_back({i, nullptr});
    shape->Units.resize(plan.size());

    const std::size_t bodyAt = text.size();
    w.open(2, "body");
    const std::size_t unitsAt = text.size();
    Sink sink(stream);
    UnitWriter units(lines, dates);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        // The texts of the units a few ahead are fetched while this one is
        // written: they lie all over the heap.
        if (k + Ahead < plan.size()) prefetchTexts(fields[plan[k + Ahead].Item]);
        units.write(text, fields[plan[k].Item], plan[k].Had, shape->Units[k]);
        sink.feed(text);
    }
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
    // Only what may hold a character XML cannot carry is checked (an
    // exception names the first).
    const bool doubt = text.Doubt;
    QByteArray bytes = text.take();
    if (doubt) CheckXmlCharacters(bytes);
    sink.finish(bytes);
    out = std::move(bytes);
    next = std::move(shape);
    return true;
}
