// TPolyxCreator: spells the form text from the items of a form notes file
// (object headers and "end" lines from the component paths, properties,
// list elements, collection items with their order values, binary data in
// pieces), converts it into a form resource and writes the translated form.
#include "formfiletranslator/PolyxOFMCreator.h"

#include "formfiletranslator/PolyxFormMarkers.h"
#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormUtils.h"
#include "formfiletranslator/PolyxOFMIds.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray kCrLf = "\r\n";

// One index of a property path, with the property name written before it
// ("Columns" in Columns[0].Caption); an index that follows another index
// directly (an element of a nested list, or a collection in a list) has no
// name.
struct PathLevel {
    QString name;
    qint64 index = 0;
};

// A property path taken apart: its indexes, one per list or collection it
// lies in, and the property name after the last index (the whole path when
// there is none).
struct PropertyPath {
    std::vector<PathLevel> levels;
    QString tail;
};

PropertyPath parsePropertyPath(const QString& path)
{
    PropertyPath r;
    QString name;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('[')) {
            const qsizetype close = path.indexOf(QLatin1Char(']'), i + 1);
            bool ok = false;
            const qint64 index = close < 0 ? -1 : path.mid(i + 1, close - i - 1).toLongLong(&ok);
            if (!ok || index < 0) throw EConvertError(QStringLiteral("Invalid form item: %1").arg(path));
            r.levels.push_back({name, index});
            name.clear();
            i = close;
            if (i + 1 < path.size() && path.at(i + 1) == QLatin1Char('.')) ++i;
        } else {
            name += c;
        }
    }
    r.tail = name;
    return r;
}

QString removeCollectionPrefixes(QString cls) { return cls.remove(QStringLiteral("C:")); }

QString cutIntoPieces(const QString& s, int size, const QString& joint)
{
    QStringList pieces;
    for (qsizetype i = 0; i < s.size(); i += size) pieces << s.mid(i, size);
    return pieces.join(joint);
}

// The form text of the items.  Lists and collections follow the spelled
// markers (PolyxFormMarkers.h):
// "(" and "<" open a list or collection, named by the property path's name
// of that level when it opens in a component or a collection item, "item"
// opens a collection item, and ")", "end" and ">" close them; a value
// inside a collection item is written under the name after its path's
// last index, an index-only path there is the item's order value.
class FormTextBuilder {
public:
    explicit FormTextBuilder(bool original) : original_(original) {}

    void add(const IPtr<IPolyxFormNotesItem>& item, const FormMarkers& markers)
    {
        const QString id = item->GetID();
        const QString value = original_ ? item->GetOrigText() : item->GetXlatText();
        const int k = static_cast<int>(id.count(QLatin1Char(':')));
        const qsizetype lastColon = id.lastIndexOf(QLatin1Char(':'));
        if (lastColon < 1) throw EConvertError(QStringLiteral("Invalid form item: %1").arg(id));
        const QString tail = id.mid(lastColon - 1);
        const qsizetype dot = tail.indexOf(QLatin1Char('.'));
        const QString segment = dot < 0 ? tail : tail.left(dot); // kind, colon and name
        const QString prop = dot < 0 ? QString() : tail.mid(dot + 1);
        const QString objectPath = id.left(lastColon - 1) + segment;

        if (id.endsWith(QLatin1Char('.'))) {
            if (objectPath != prevObject_) {
                closeLevels(k);
                prevObject_ = objectPath;
                header(segment, item->GetClassType());
            }
            depth_ = k;
            return;
        }
        const QString& open = markers.open;
        const QString& close = markers.close;
        // Empty binary data is written as such ("{ }"), not dropped.
        const bool emptyData = open.endsWith(QLatin1Char('{')) && item->GetOrigText().isEmpty();
        const bool skipValue = value.isEmpty() && !prop.endsWith(QLatin1Char(']')) && !emptyData;
        // An item without a value still opens and closes its lists and
        // collections.
        if (skipValue && (open.isEmpty() || open == QLatin1String("{")) && close.isEmpty()) return;
        QString v = value;
        if (open.endsWith(QLatin1Char('{')) && v.size() > 256) v = cutIntoPieces(v, 256, QStringLiteral("\r\n"));
        if (objectPath != prevObject_) {
            closeLevels(k);
            depth_ = -1;
        }
        if (depth_ < k) {
            header(segment, item->GetClassType());
            depth_ = k;
        }
        const QByteArray e = PolyxEncodeFormString(v).toUtf8();
        if (stack_.empty() && !prop.contains(QLatin1Char('['))) {
            if (!skipValue) plainProperty(prop, e, open.toUtf8(), close.toUtf8());
        } else {
            nestedValue(prop, e, open, close, skipValue);
        }
        prevObject_ = objectPath;
    }

    QByteArray finish()
    {
        for (int i = 0; i < depth_; ++i) out_ += "end" + kCrLf;
        depth_ = 0;
        return out_;
    }

private:
    enum class Kind { List, Collection };
    struct Open {
        Kind kind;
        bool itemOpen = false;
    };

    void closeLevels(int k)
    {
        // Lists or collections left open by damaged markers end here.
        stack_.clear();
        if (depth_ >= k)
            for (int i = 0; i < depth_ - k + 1; ++i) out_ += "end" + kCrLf;
    }

    void header(const QString& segment, const QString& cls)
    {
        const QChar kind = segment.at(0);
        out_ += kind == QLatin1Char('I') ? "inherited " : kind == QLatin1Char('L') ? "inline " : "object ";
        const QString name = segment.mid(2);
        const QString className = removeCollectionPrefixes(cls);
        static const QRegularExpression unnamed(QStringLiteral("^\\[\\d+\\]"));
        if (unnamed.match(name).hasMatch()) out_ += className.toUtf8();
        else out_ += name.toUtf8() + ": " + className.toUtf8();
        out_ += kCrLf;
    }

    // A property of the component itself.
    void plainProperty(const QString& prop, const QByteArray& e, const QByteArray& o, const QByteArray& c)
    {
        if (o == "{") {
            out_ += prop.toUtf8() + " = " + o + ' ';
            for (qsizetype i = 0; i < e.size(); i += 160) out_ += e.mid(i, 160) + kCrLf;
            out_ += ' ' + c + kCrLf;
        } else {
            out_ += prop.toUtf8() + " = " + o + ' ' + e + ' ' + c + kCrLf;
        }
    }

    bool inItem() const { return !stack_.empty() && stack_.back().kind == Kind::Collection && stack_.back().itemOpen; }

    // A value inside lists and collections, or one that opens them.
    void nestedValue(const QString& prop, const QByteArray& e, const QString& open, const QString& close,
                     bool skipValue)
    {
        const PropertyPath path = parsePropertyPath(prop);
        QByteArray line;
        // Words of the line, one blank between them.
        const auto word = [&line](const QByteArray& w) {
            if (!line.isEmpty()) line += ' ';
            line += w;
        };
        bool binary = false;
        for (const QString& t : FormMarkerWords(open)) {
            if (t == QLatin1String("(") || t == QLatin1String("<")) {
                const std::size_t level = stack_.size();
                // Named where it opens in the component or a collection
                // item; a list element opens it without a name.
                if (stack_.empty() || inItem()) {
                    const QString name = level < path.levels.size() ? path.levels[level].name : path.tail;
                    word(name.toUtf8() + " = " + t.toUtf8());
                } else {
                    word(t.toUtf8());
                }
                stack_.push_back({t == QLatin1String("(") ? Kind::List : Kind::Collection});
            } else if (t == QLatin1String("item")) {
                if (!stack_.empty() && stack_.back().kind == Kind::Collection && !stack_.back().itemOpen) {
                    word("item");
                    stack_.back().itemOpen = true;
                }
            } else if (t == QLatin1String("{")) {
                binary = true;
            }
        }
        if (!stack_.empty() && stack_.back().kind == Kind::Collection && !stack_.back().itemOpen) {
            // A collection item whose "item" the markers lost.
            word("item");
            stack_.back().itemOpen = true;
        }
        // Binary data in lines of at most 160 characters, as in a component.
        QByteArray data = e;
        if (binary) {
            data = "{";
            for (qsizetype i = 0; i < e.size(); i += 160) data += (i > 0 ? kCrLf : QByteArray()) + e.mid(i, 160);
        }
        if (stack_.empty()) {
            if (!skipValue) word(prop.toUtf8() + " = " + data);
        } else if (stack_.back().kind == Kind::List) {
            word(data);
        } else if (path.levels.size() == stack_.size() && path.tail.isEmpty()) {
            // The collection item's own entry: its order value, or nothing
            // for an empty item.
            if (!e.isEmpty()) word('[' + e + ']');
        } else if (!skipValue) {
            word(path.tail.toUtf8() + " = " + data);
        }
        for (const QString& t : FormMarkerWords(close)) {
            if (t == QLatin1String(")")) {
                word(")");
                if (!stack_.empty() && stack_.back().kind == Kind::List) stack_.pop_back();
            } else if (t == QLatin1String(">")) {
                word(">");
                if (!stack_.empty() && stack_.back().kind == Kind::Collection) stack_.pop_back();
            } else if (t == QLatin1String("end")) {
                word("end");
                if (inItem()) stack_.back().itemOpen = false;
            } else if (t == QLatin1String("}")) {
                line += '}';
            }
        }
        out_ += line + kCrLf;
    }

    bool original_;
    QByteArray out_;
    QString prevObject_;
    int depth_ = 0;
    std::vector<Open> stack_;
};

// Saves bytes through a temporary file and a rename.
void saveBytes(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

} // namespace

TPolyxCreator::~TPolyxCreator() = default;

QByteArray TPolyxCreator::GenerateFormText(const std::vector<IPtr<IPolyxFormNotesItem>>& items, bool original)
{
    std::vector<IPtr<IPolyxFormNotesItem>> written;
    for (const IPtr<IPolyxFormNotesItem>& item : items)
        if (item->GetOrder() != -1 && item->GetStatus() != rsUnused) written.push_back(item);
    // The markers are spelled from the paths, a component at a time, so
    // notes in either form give the same text.
    FormTextBuilder builder(original);
    for (std::size_t from = 0; from < written.size();) {
        const QString object = GetFullObjectName(written[from]->GetID());
        std::size_t to = from + 1;
        while (to < written.size() && GetFullObjectName(written[to]->GetID()).compare(object, Qt::CaseInsensitive) == 0)
            ++to;
        const std::vector<IPtr<IPolyxFormNotesItem>> run(written.begin() + static_cast<std::ptrdiff_t>(from),
                                                         written.begin() + static_cast<std::ptrdiff_t>(to));
        const std::vector<FormMarkers> markers = SpelledFormMarkers(run);
        for (std::size_t i = 0; i < run.size(); ++i) builder.add(run[i], markers[i]);
        from = to;
    }
    return builder.finish();
}

bool TPolyxCreator::Execute(const QString& notesName, const QString& xlatName, std::uint32_t lcid, void* data)
{
    IPtr<IPolyxNotesFile> notes(new TPolyxFormNotesFile);
    notes->Open(notesName);
    return Execute(notes, xlatName, lcid, data);
}

bool TPolyxCreator::Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatName, std::uint32_t lcid, void* data)
{
    FLastError.clear();
    TPolyxFormCreatorData options;
    if (data) options = *static_cast<const TPolyxFormCreatorData*>(data);
    // The file time to keep: read through a file opened for writing, so a
    // file that cannot be written fails here.
    bool keepTime = false;
    QDateTime keptTime;
    if (bKeepFormTimeStamp && QFileInfo::exists(xlatName)) {
        QFile f(xlatName);
        if (!f.open(QIODevice::ReadWrite))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(xlatName, f.errorString()));
        keptTime = f.fileTime(QFileDevice::FileModificationTime);
        keepTime = true;
    }
    try {
        // The creator's own copy of the list: the notes stay as they are.
        IPtr<IPolyxNotesItems> copy(new TPolyxNotesItems);
        const IPtr<IPolyxNotesItems> source = notes->GetItems();
        for (int i = 0; i < source->GetCount(); ++i) {
            const IPtr<IPolyxNotesItem> item = source->GetI(i);
            const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(item);
            if (!form) throw EInvalidCast();
            if (form->GetOrder() == -1 || item->GetStatus() == rsUnused) continue;
            copy->Add(item);
        }
        if (copy->GetCount() > 1) QuickSortReOrder(copy, 0, copy->GetCount() - 1);
        std::vector<IPtr<IPolyxFormNotesItem>> sorted;
        for (int i = 0; i < copy->GetCount(); ++i) sorted.push_back(Supports<IPolyxFormNotesItem>(copy->GetI(i)));
        const QByteArray text = GenerateFormText(sorted, options.Original);

        QByteArray resource;
        bool converted = true;
        try {
            resource = PolyxObjectTextToResource(text, lcid);
        } catch (const Exception& e) {
            converted = false;
            const QString errName = ChangeFileExt(xlatName, QStringLiteral(".ERR_OFM"));
            saveBytes(errName, text);
            FLastError =
                QStringLiteral("ObjectTextToResource failed: %1\r\n - File saved: %2").arg(e.Message(), errName);
            if (FShowErrors) ShowError(FLastError);
        }
        switch (options.Format) {
        case iffFormattedText:
            if (converted) saveBytes(xlatName, PolyxObjectResourceToText(resource, lcid));
            break;
        case iffBinary:
            if (converted) saveBytes(xlatName, resource);
            break;
        case iffUnformattedText: saveBytes(xlatName, text); break;
        }
        if (keepTime && (converted || options.Format == iffUnformattedText)) {
            QFile f(xlatName);
            if (f.open(QIODevice::ReadWrite)) f.setFileTime(keptTime, QFileDevice::FileModificationTime);
        }
        if (InIDE && ReloadQue) ReloadQue->Push(xlatName);
        return converted;
    } catch (const std::exception&) {
        return false;
    }
}

namespace PolyxOFMCreator {
void initialization() { Creator = IPtr<IPolyxTranslatorCreator>(new TPolyxCreator); }
} // namespace PolyxOFMCreator
