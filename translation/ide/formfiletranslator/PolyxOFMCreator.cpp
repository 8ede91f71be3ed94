// TPolyxCreator: spells the form text from the items of a form notes file
// (object headers and "end" lines from the component paths, properties,
// list elements, collection items with their order values, binary data in
// pieces), converts it into a form resource and writes the translated form.
#include "formfiletranslator/PolyxOFMCreator.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormUtils.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray kCrLf = "\r\n";

// One segment of a collection item's property path: a name with its index,
// or a property name (index -1).
struct PathSegment {
    QString name;
    qint64 index = -1;
};

bool sameSegment(const PathSegment& a, const PathSegment& b)
{
    return a.index == b.index && a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

// Splits a property path at "."; consecutive segments without index join.
std::vector<PathSegment> splitPath(const QString& path)
{
    static const QRegularExpression indexed(QStringLiteral("^(.*)\\[(\\d+)\\]$"));
    std::vector<PathSegment> r;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        const QRegularExpressionMatch m = indexed.match(part);
        PathSegment s;
        if (m.hasMatch()) {
            s.name = m.captured(1);
            s.index = m.captured(2).toLongLong();
        } else {
            s.name = part;
        }
        if (s.index < 0 && !r.empty() && r.back().index < 0)
            r.back().name += QLatin1Char('.') + s.name;
        else
            r.push_back(s);
    }
    return r;
}

bool isIntegerText(const QString& s)
{
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    return integer.match(s).hasMatch();
}

// The number of indexes that end a path: Data[1][0] has two.
int trailingIndexCount(const QString& path)
{
    static const QRegularExpression indexes(QStringLiteral("(\\[\\d+\\])+$"));
    const QRegularExpressionMatch m = indexes.match(path);
    return m.hasMatch() ? static_cast<int>(m.captured(0).count(QLatin1Char('['))) : 0;
}

QString removeCollectionPrefixes(QString cls) { return cls.remove(QStringLiteral("C:")); }

QString cutIntoPieces(const QString& s, int size, const QString& joint)
{
    QStringList pieces;
    for (qsizetype i = 0; i < s.size(); i += size) pieces << s.mid(i, size);
    return pieces.join(joint);
}

class FormTextBuilder {
public:
    explicit FormTextBuilder(bool original) : original_(original) { }

    void add(const IPtr<IPolyxFormNotesItem>& item)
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
            prevWasCollection_ = false;
            return;
        }
        const QString open = item->GetOpen();
        // Empty binary data is written as such ("{ }"), not dropped.
        const bool emptyData = open.endsWith(QLatin1Char('{')) && item->GetOrigText().isEmpty();
        if (value.isEmpty() && !prop.endsWith(QLatin1Char(']')) && !emptyData) return;
        QString v = value;
        const QString close = item->GetClose();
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
        const QByteArray o = open.toUtf8();
        const QByteArray c = close.toUtf8();
        const QString cls = item->GetClassType();
        const bool collectionItem =
            prop.contains(QLatin1Char('[')) &&
            (cls.startsWith(QLatin1String("C:")) || (open.startsWith(QLatin1Char('<')) && isOrderEntry(prop, v)));
        if (!prop.contains(QLatin1Char('['))) {
            prevWasCollection_ = false;
            if (open == QLatin1String("{")) {
                out_ += prop.toUtf8() + " = " + o + ' ';
                for (qsizetype i = 0; i < e.size(); i += 160) out_ += e.mid(i, 160) + kCrLf;
                out_ += ' ' + c + kCrLf;
            } else {
                out_ += prop.toUtf8() + " = " + o + ' ' + e + ' ' + c + kCrLf;
            }
        } else if (!collectionItem) {
            prevWasCollection_ = false;
            // The element that opens every list down to it (one "(" per
            // index) names the property; the others open inner lists only.
            if (o.count('(') >= trailingIndexCount(prop))
                out_ += prop.left(prop.indexOf(QLatin1Char('['))).toUtf8() + " = " + o + ' ' + e + ' ' + c + kCrLf;
            else
                out_ += o + ' ' + e + ' ' + c + kCrLf;
        } else {
            collectionProperty(prop, v, e, open, o, c);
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
    // An order value of a collection item: an integer listed under the
    // item's index alone.
    bool isOrderEntry(const QString& prop, const QString& v) const
    {
        return prop.endsWith(QLatin1Char(']')) && listDepth_ == 0 && isIntegerText(v);
    }

    void closeLevels(int k)
    {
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
        if (unnamed.match(name).hasMatch())
            out_ += className.toUtf8();
        else
            out_ += name.toUtf8() + ": " + className.toUtf8();
        out_ += kCrLf;
    }

    void collectionProperty(const QString& prop, const QString& v, const QByteArray& e, const QString& open,
                            const QByteArray& o, const QByteArray& c)
    {
        // Lists open inside the collection item, nested ones counted.
        listDepth_ += static_cast<int>(open.count(QLatin1Char('(')));
        const bool listOpen = listDepth_ > 0;
        std::vector<PathSegment> segs = splitPath(prop);
        QString b;
        bool listElement = false;
        const bool order = !listOpen && segs.back().index >= 0 && isIntegerText(v);
        if (listOpen && segs.back().index >= 0) {
            // An element of a list inside the collection item: the list's
            // property name (with the names before it) is B.
            listElement = true;
            b = segs.back().name;
            const qint64 element = segs.back().index;
            segs.pop_back();
            if (!segs.empty() && segs.back().index < 0) {
                b = segs.back().name + QLatin1Char('.') + b;
                segs.pop_back();
            }
            segs.push_back({QString(), element});
        } else if (segs.back().index < 0) {
            b = segs.back().name;
            segs.pop_back();
        }
        // The collection path (without a list element's segment).
        std::vector<PathSegment> path = segs;
        if (listElement) path.pop_back();
        const std::vector<PathSegment> prev = prevWasCollection_ ? prevSegments_ : std::vector<PathSegment>();
        std::size_t shared = 0;
        while (shared < path.size() && shared < prev.size() && sameSegment(path[shared], prev[shared])) ++shared;
        if (shared < path.size() && shared < prev.size() &&
            path[shared].name.compare(prev[shared].name, Qt::CaseInsensitive) != 0) {
            while (shared > 0 && path[shared - 1].index < 0) --shared;
            if (path[shared].index < 0 && prev[shared].index < 0 &&
                path[shared].name.compare(prev[shared].name, Qt::CaseInsensitive) != 0)
                ++shared;
        }
        bool afterName = false;
        for (std::size_t i = shared; i < path.size(); ++i) {
            const PathSegment& s = path[i];
            const bool last = i + 1 == path.size();
            if (s.index < 0) {
                out_ += (afterName ? "." : " ") + s.name.toUtf8();
                afterName = true;
                continue;
            }
            if (s.index == 0)
                out_ += (afterName ? "." : " ") + s.name.toUtf8() + "= <item ";
            else
                out_ += " item ";
            afterName = false;
            if (last && order) out_ += '[' + e + "] ";
        }
        if (listElement) {
            // The element that opens every list down to it names the
            // property (one "(" per index); the others open inner lists
            // or binary data only.
            if (segs.back().index != 0 || o.count('(') < 1 + trailingIndexCount(b))
                out_ += ' ' + o + e + c + kCrLf;
            else
                out_ += ' ' + b.left(b.indexOf(QLatin1Char('['))).toUtf8() + " = " + o.mid(o.indexOf('(')) + e + c +
                        kCrLf;
        } else if (!b.isEmpty()) {
            if (open.endsWith(QLatin1Char('{'))) // binary data; "<item" before it is written above
                out_ += b.toUtf8() + " = {" + e + ' ' + c + kCrLf;
            else
                out_ += b.toUtf8() + " = " + e + ' ' + c + kCrLf;
        } else {
            out_ += c + kCrLf;
        }
        listDepth_ = std::max(0, listDepth_ - static_cast<int>(c.count(')')));
        // An order value opens its collection item: the properties that
        // follow carry the next index and continue that item.
        if (order) ++path.back().index;
        prevSegments_ = path;
        prevWasCollection_ = true;
    }

    bool original_;
    QByteArray out_;
    QString prevObject_;
    int depth_ = 0;
    std::vector<PathSegment> prevSegments_;
    bool prevWasCollection_ = false;
    int listDepth_ = 0;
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
    FormTextBuilder builder(original);
    for (const IPtr<IPolyxFormNotesItem>& item : items) {
        if (item->GetOrder() == -1 || item->GetStatus() == rsUnused) continue;
        builder.add(item);
    }
    return builder.finish();
}

bool TPolyxCreator::Execute(const QString& notesName, const QString& xlatName, std::uint32_t lcid, void* data)
{
    IPtr<IPolyxNotesFile> notes(new TPolyxFormNotesFile);
    notes->Open(notesName);
    return Execute(notes, xlatName, lcid, data);
}

bool TPolyxCreator::Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatName, std::uint32_t lcid,
                            void* data)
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
            FLastError = QStringLiteral("ObjectTextToResource failed: %1\r\n - File saved: %2").arg(e.Message(), errName);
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
