// The dictionary's exchange file (".kdx"): UTF-8 lines of tab-separated
// fields, in which a backslash escapes "\\", "\t", "\n" and "\r".
//   KDX <version 1>                                       first line
//   T <type> <flags>
//   A <type> <name> <fldtype> <units> <flags> <display name> <display prop>
//   R <name> <back name> <source type> <destination type> <category> <cardinality>
//   O <objid> <version> <type>
//   V <objid> <version> <attribute> <value>
//   L <relationship> <source objid> <version> <destination objid> <version>
//   END <number of lines before it>                       last line
// A type, attribute or relationship is declared before it is used; values
// and links name objects of the same file.
#include "DictionaryStore.h"

#include "vqe/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

using DrDetail::Raise;

namespace {

// The text is escaped byte by byte in its UTF-8 form. That cannot split a character, because every
// byte of a multi-byte sequence is 0x80 or higher and so never equals one of the four cases. A raw
// tab or line break left in a value would be read back as a separator: the three bytes a, tab, b
// go out as the four bytes a, \, t, b.
QByteArray Escape(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// A line after splitting and unescaping. The number counts from 1 and serves the error messages.
struct Line {
    QList<QString> fields;
    int number = 0;
};

// Holds only the origin, for messages. Its checks report through fail(), which raises ExchangeFile
// and does not return, so code after a failed check can rely on what was checked.
class Reader {
public:
    Reader(const QString& origin) : origin_(origin) {}
    [[noreturn]] void fail(int line, const QString& what) const
    {
        Raise(VqeErr::ExchangeFile,
              QStringLiteral("Damaged dictionary exchange file \"%1\": line %2: %3").arg(origin_).arg(line).arg(what));
    }

    // Reverses Escape for one field. It must run after the split at tabs and line breaks, or an
    // unescaped tab would look like a separator.
    QString unescape(const QByteArray& raw, int line) const
    {
        QByteArray out;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw.at(i);
            if (c != '\\') {
                out += c;
                continue;
            }
            // The increment steps onto the escaped character, so the end has to be tested before
            // at(i) reads it.
            if (++i == raw.size()) fail(line, QStringLiteral("a backslash ends a field"));
            switch (raw.at(i)) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: fail(line, QStringLiteral("unknown escape"));
            }
        }
        const QString text = QString::fromUtf8(out);
        // fromUtf8 puts replacement characters in place of malformed bytes instead of failing.
        // Encoding the text again then gives other bytes, which is how damage shows here.
        if (text.toUtf8() != out) fail(line, QStringLiteral("not UTF-8 text"));
        return text;
    }

    // Both bounds are inclusive. An empty field, stray letters and a value beyond 64 bits all
    // clear ok and fail like a value out of range. The field must exist: callers check the number
    // of fields first.
    qint64 integer(const Line& l, int index, qint64 min, qint64 max) const
    {
        bool ok = false;
        const qint64 v = l.fields.at(index).toLongLong(&ok);
        if (!ok || v < min || v > max)
            fail(l.number,
                 QStringLiteral("\"%1\" is not a number from %2 to %3").arg(l.fields.at(index)).arg(min).arg(max));
        return v;
    }

    // Cuts the raw bytes first and unescapes afterwards. "a\n" splits into "a" and an empty tail,
    // which is dropped; without the tail the last line was cut off. Empty input leaves an empty
    // list, which the caller has to handle. A blank line still yields one empty field, so
    // fields.first() exists on every line. A carriage return before the line break stays in the
    // last field, so a header ending in "1\r" does not match.
    QList<Line> split(const QByteArray& bytes) const
    {
        QList<Line> lines;
        QList<QByteArray> raw = bytes.split('\n');
        if (!raw.isEmpty() && raw.last().isEmpty()) raw.removeLast();
        else fail(int(raw.size()), QStringLiteral("the file does not end with a line break (truncated?)"));
        for (int n = 0; n < raw.size(); ++n) {
            Line line;
            line.number = n + 1;
            for (const QByteArray& field : raw.at(n).split('\t')) line.fields << unescape(field, line.number);
            lines << line;
        }
        return lines;
    }

private:
    QString origin_;
};

// Identifies an object by id and version together. The export uses it with the dictionary's ids,
// the import with the ids written in the file.
struct Key {
    qint64 id;
    qint64 version;
    friend bool operator==(const Key&, const Key&) = default;
};
// Mixes the same two members that operator== compares, as QSet and QHash need: equal keys must
// have equal hashes.
size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.id, k.version); }

} // namespace

// Writes declarations first, then each object followed by its values, then the links, because the
// import reads the lines in a single pass and refuses a name or object it has not met yet. An
// empty list means the whole dictionary.
QByteArray TDrStore::ExportBytes(const QList<TDrExportEntry>& objects) const
{
    QByteArray out = "KDX\t1\n";
    // Starts at 1 for the header, which does not go through put. With one T and one A line after
    // it the count is 3, and the END line says 3.
    int lines = 1;
    // Each field is escaped before the join, so the only raw tabs in a line are the separators.
    auto put = [&](const QList<QString>& fields) {
        QList<QByteArray> escaped;
        for (const QString& f : fields) escaped << Escape(f);
        out += escaped.join('\t') + '\n';
        ++lines;
    };
    const QList<TDrTypeDesc> types = Types();
    for (const TDrTypeDesc& t : types) put({QStringLiteral("T"), t.Name, QString::number(t.Flags)});
    // The record carries no position, so the order of the lines stands for it: the import numbers
    // new attributes as they arrive. Required and ReadOnly are packed as bits 1 and 2, so an
    // attribute with both gets 3, the highest value the import accepts.
    for (const TDrTypeDesc& t : types)
        for (const TDrAttrDesc& a : t.Attrs)
            put({QStringLiteral("A"), t.Name, a.Name, QString::number(a.FldType), QString::number(a.Units),
                 QString::number((a.Required ? 1 : 0) | (a.ReadOnly ? 2 : 0)), a.DisplayName,
                 QString::number(a.DisplayProp)});
    for (const auto& r :
         d->query(QStringLiteral("SELECT NAME, BACKNAME, SRCTYPE, DSTTYPE, CATEGORY, CARD FROM %1 ORDER BY NAME")
                      .arg(d->t("RELS"))))
        put({QStringLiteral("R"), r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
             QString::number(r.at(4).toLongLong()), QString::number(r.at(5).toLongLong())});

    // The objects: all, or the listed ones and what they relate to.
    QList<TDrObjId> chosen;
    // Used twice: as the visited set of the walk below, then rebuilt as the set of exported
    // objects that filters the links.
    QSet<Key> seen;
    if (objects.isEmpty()) {
        for (const auto& r :
             d->query(QStringLiteral("SELECT OBJID, VERSION FROM %1 ORDER BY OBJID, VERSION").arg(d->t("OBJECTS"))))
            chosen << TDrObjId{r.at(0).toLongLong(), int(r.at(1).toLongLong())};
    } else {
        // A queue of objects still to visit; the flag tells whether the links of that object are
        // followed too.
        QList<std::pair<TDrObjId, bool>> pending;
        for (const TDrExportEntry& e : objects) {
            // An entry may give an id or a type and name; the name is looked up only when the id
            // is null.
            const TDrObjId id = e.Id.IsNull() ? FindObject(e.Type, e.Name) : e.Id;
            if (id.IsNull())
                Raise(VqeErr::Dictionary, QStringLiteral("No %1 named %2 in the dictionary").arg(e.Type, e.Name));
            TypeOf(id);
            pending.append({id, e.IncludeRelated});
        }
        // Walks breadth first, taking from the front and appending at the back. An object already
        // seen is skipped, so a cycle such as a to b to a ends after two objects.
        while (!pending.isEmpty()) {
            const auto [id, related] = pending.takeFirst();
            if (seen.contains(Key{id.ObjId, id.Version})) continue;
            seen.insert(Key{id.ObjId, id.Version});
            chosen << id;
            // Links are followed from source to destination only. The targets are queued with the
            // flag set, so the walk goes on to any depth.
            if (related)
                for (const auto& r :
                     d->query(QStringLiteral(
                                  "SELECT DSTID, DSTVER FROM %1 WHERE SRCID = ? AND SRCVER = ? ORDER BY DSTID, DSTVER")
                                  .arg(d->t("LINKS")),
                              {id.ObjId, id.Version}))
                    pending.append({TDrObjId{r.at(0).toLongLong(), int(r.at(1).toLongLong())}, true});
        }
    }
    // The walk fills the set only for a list of objects. Rebuilding it from chosen gives the link
    // filter the same content when the whole dictionary is exported.
    seen.clear();
    for (const TDrObjId& id : chosen) seen.insert(Key{id.ObjId, id.Version});
    for (const TDrObjId& id : chosen) {
        put({QStringLiteral("O"), QString::number(id.ObjId), QString::number(id.Version), TypeOf(id)});
        // A QMap iterates in key order, so the V lines of an object come out sorted by attribute
        // name.
        const QMap<QString, QString> values = Values(id);
        for (auto it = values.begin(); it != values.end(); ++it)
            put({QStringLiteral("V"), QString::number(id.ObjId), QString::number(id.Version), it.key(), it.value()});
    }
    for (const auto& r :
         d->query(QStringLiteral(
                      "SELECT REL, SRCID, SRCVER, DSTID, DSTVER FROM %1 ORDER BY REL, SRCID, SRCVER, DSTID, DSTVER")
                      .arg(d->t("LINKS")))) {
        // A link is written only when both its ends are exported, since the import rejects a link
        // to an object that is not in the file.
        if (!seen.contains(Key{r.at(1).toLongLong(), r.at(2).toLongLong()})
            || !seen.contains(Key{r.at(3).toLongLong(), r.at(4).toLongLong()}))
            continue;
        put({QStringLiteral("L"), r.at(0).toString(), QString::number(r.at(1).toLongLong()),
             QString::number(r.at(2).toLongLong()), QString::number(r.at(3).toLongLong()),
             QString::number(r.at(4).toLongLong())});
    }
    // Appended without put, so that the END line does not count itself.
    out += "END\t" + QByteArray::number(lines) + '\n';
    return out;
}

// The bytes are complete before the file is opened, so an error while reading the dictionary
// touches no file. QSaveFile writes to a temporary file and replaces the target only in commit();
// if any step fails, an existing file keeps its old content.
void TDrStore::ExportToFile(const QString& file, const QList<TDrExportEntry>& objects) const
{
    const QByteArray bytes = ExportBytes(objects);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        Raise(VqeErr::CannotOpen,
              QStringLiteral("Cannot write the dictionary exchange file \"%1\": %2").arg(file, out.errorString()));
}

// Reads the whole file and passes its name on as the origin. A file that does not open raises
// CannotOpen, while damaged content raises ExchangeFile from the reader.
void TDrStore::ImportFromFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        Raise(VqeErr::CannotOpen,
              QStringLiteral("Cannot read the dictionary exchange file \"%1\": %2").arg(file, in.errorString()));
    ImportBytes(in.readAll(), file);
}

// Checks the header and the END line before it changes anything, then applies the records in file
// order inside one savepoint. Types, attributes and relationships the dictionary already has stay
// as they are; the file only adds missing ones.
void TDrStore::ImportBytes(const QByteArray& bytes, const QString& origin)
{
    const Reader reader(origin);
    const QList<Line> lines = reader.split(bytes);
    // The whole field list is compared, so another version or an additional field fails as well.
    if (lines.isEmpty() || lines.first().fields != QList<QString>{QStringLiteral("KDX"), QStringLiteral("1")})
        reader.fail(1, QStringLiteral("not a dictionary exchange file of version 1"));
    // The number of fields is tested before integer() reads field 1. In a file of 4 lines END must
    // say 3; a line lost in the middle leaves 3 lines and the check fails.
    const Line& end = lines.last();
    if (lines.size() < 2 || end.fields.size() != 2 || end.fields.first() != QLatin1String("END")
        || reader.integer(end, 1, 0, qint64(lines.size())) != lines.size() - 1)
        reader.fail(end.number, QStringLiteral("the file is truncated: it does not end with its END line"));

    // The widths include the record letter itself. Checking them up front lets the branches below
    // index their fields without further tests. END is not listed, so one in the middle of the
    // file is refused.
    static const QMap<QString, int> widths = {{"T", 3}, {"A", 8}, {"R", 7}, {"O", 4}, {"V", 5}, {"L", 6}};
    QSet<QString> knownTypes;
    for (const TDrTypeDesc& t : Types()) knownTypes.insert(t.Name);
    QSet<QString> knownRels;
    for (const auto& r : d->query(QStringLiteral("SELECT NAME FROM %1").arg(d->t("RELS"))))
        knownRels.insert(r.at(0).toString());

    // Objects of the file get new identities; its root is the dictionary's.
    QHash<Key, TDrObjId> ids;
    // The type as declared by the file's O line, keyed by the file's id, for checking the V and L
    // lines that follow.
    QHash<Key, QString> typeOfObject;
    // Read once and counted up in memory: if it is 40, the first object inserted gets 40 and the
    // next 41.
    qint64 next = d->nextObjId();
    const TDrObjId root = RootId();
    bool rootMapped = false;

    // A savepoint also works inside a transaction that is already open, where BEGIN would fail. It
    // makes the import take effect as a whole or not at all.
    d->exec(QStringLiteral("SAVEPOINT kdximport"));
    try {
        // Leaves out the header at 0 and the END line: of 5 lines, those at 1 to 3 are processed.
        for (int i = 1; i + 1 < lines.size(); ++i) {
            const Line& l = lines.at(i);
            const QString kind = l.fields.first();
            if (!widths.contains(kind) || widths.value(kind) != l.fields.size())
                reader.fail(l.number, QStringLiteral("unknown record or wrong number of fields"));
            auto needType = [&](const QString& type) {
                if (!knownTypes.contains(type))
                    reader.fail(l.number, QStringLiteral("unknown object type %1").arg(type));
            };
            // Reads an id and the version in the field after it, so a V line passes 1 and a L line
            // passes 2 and 4. The key returned is the file's; ids translates it to the
            // dictionary's object.
            auto objectAt = [&](int index) {
                const Key key{reader.integer(l, index, 1, std::numeric_limits<qint64>::max()),
                              reader.integer(l, index + 1, 0, 32767)};
                if (!ids.contains(key))
                    reader.fail(l.number,
                                QStringLiteral("object %1.%2 is not in the file").arg(key.id).arg(key.version));
                return key;
            };
            if (kind == QLatin1String("T")) {
                if (l.fields.at(1).isEmpty()) reader.fail(l.number, QStringLiteral("a type without a name"));
                const qint64 flags = reader.integer(l, 2, 0, 0xFFFF);
                // The flags are checked in any case but stored only for a new type; a known one
                // keeps its own.
                if (!knownTypes.contains(l.fields.at(1)))
                    d->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(d->t("TYPES")), {l.fields.at(1), flags});
                knownTypes.insert(l.fields.at(1));
            } else if (kind == QLatin1String("A")) {
                needType(l.fields.at(1));
                if (l.fields.at(2).isEmpty()) reader.fail(l.number, QStringLiteral("an attribute without a name"));
                const qint64 fldType = reader.integer(l, 3, 0, 0xFFFF), units = reader.integer(l, 4, 0, 0xFFFF);
                const qint64 flags = reader.integer(l, 5, 0, 3), prop = reader.integer(l, 7, 0, 0xFFFF);
                if (!d->hasAttr(l.fields.at(1), l.fields.at(2))) {
                    // The count of attributes the type has is the next free position, counted from
                    // 0: with three present, the new one gets 3 and lands behind them.
                    const qint64 pos =
                        d->query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TYPE = ?").arg(d->t("ATTRS")),
                                 {l.fields.at(1)})
                            .at(0)
                            .at(0)
                            .toLongLong();
                    d->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(d->t("ATTRS")),
                            {l.fields.at(1), pos, l.fields.at(2), fldType, units, flags, l.fields.at(6), prop});
                }
            } else if (kind == QLatin1String("R")) {
                if (l.fields.at(1).isEmpty()) reader.fail(l.number, QStringLiteral("a relationship without a name"));
                needType(l.fields.at(3));
                needType(l.fields.at(4));
                const qint64 category = reader.integer(l, 5, 0, 3), card = reader.integer(l, 6, 0, 3);
                // A relationship of the same name must join the same types, because L lines are
                // checked against the stored definition. Differences in back name, category or
                // cardinality are passed over.
                if (knownRels.contains(l.fields.at(1))) {
                    const TDrRelDesc have = Relationship(l.fields.at(1));
                    if (have.SrcType != l.fields.at(3) || have.DstType != l.fields.at(4))
                        reader.fail(l.number,
                                    QStringLiteral("relationship %1 relates other types here").arg(l.fields.at(1)));
                } else {
                    d->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)").arg(d->t("RELS")),
                            {l.fields.at(1), l.fields.at(2), l.fields.at(3), l.fields.at(4), category, card});
                    knownRels.insert(l.fields.at(1));
                }
            } else if (kind == QLatin1String("O")) {
                const Key key{reader.integer(l, 1, 1, std::numeric_limits<qint64>::max()),
                              reader.integer(l, 2, 0, 32767)};
                // A second O line for the same key would replace the mapping, and later values and
                // links would go to another object than earlier ones.
                if (ids.contains(key))
                    reader.fail(l.number, QStringLiteral("object %1.%2 appears twice").arg(key.id).arg(key.version));
                const QString type = l.fields.at(3);
                needType(type);
                // The first DATAREP object stands for the root that already exists, so no row is
                // inserted for it. A further one, or one in a dictionary without a root, is
                // inserted like other objects.
                if (type == QLatin1String("DATAREP") && !rootMapped && !root.IsNull()) {
                    ids.insert(key, root);
                    rootMapped = true;
                } else {
                    const TDrObjId id{next++, int(key.version)};
                    d->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(d->t("OBJECTS")),
                            {id.ObjId, id.Version, type});
                    ids.insert(key, id);
                }
                typeOfObject.insert(key, type);
            } else if (kind == QLatin1String("V")) {
                const Key key = objectAt(1);
                // Asks the database, which already shows the attributes inserted earlier in this
                // import, as they were written on the same connection.
                if (!d->hasAttr(typeOfObject.value(key), l.fields.at(3)))
                    reader.fail(l.number,
                                QStringLiteral("%1 has no attribute %2").arg(typeOfObject.value(key), l.fields.at(3)));
                const TDrObjId id = ids.value(key);
                // The dictionary's own root keeps its values (its version above all).
                if (id == root) continue;
                d->exec(QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (?, ?, ?, ?)").arg(d->t("VALUES")),
                        {id.ObjId, id.Version, l.fields.at(3), l.fields.at(4)});
            } else {
                // Only L is left here, since the width check let through none but the six listed
                // kinds.
                if (!knownRels.contains(l.fields.at(1)))
                    reader.fail(l.number, QStringLiteral("unknown relationship %1").arg(l.fields.at(1)));
                const Key src = objectAt(2), dst = objectAt(4);
                const TDrRelDesc rel = Relationship(l.fields.at(1));
                if (typeOfObject.value(src) != rel.SrcType || typeOfObject.value(dst) != rel.DstType)
                    reader.fail(l.number,
                                QStringLiteral("%1 relates a %2 to a %3").arg(rel.Name, rel.SrcType, rel.DstType));
                // Only here do the file's ids give way to the dictionary's; a link to the file's
                // root thus ends at the existing root.
                const TDrObjId s = ids.value(src), t = ids.value(dst);
                // OR IGNORE skips a row that breaks a uniqueness rule of the table, so a repeated
                // link need not end the import.
                d->exec(QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (?, ?, ?, ?, ?)").arg(d->t("LINKS")),
                        {rel.Name, s.ObjId, s.Version, t.ObjId, t.Version});
            }
        }
        d->exec(QStringLiteral("RELEASE kdximport"));
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow.
        // sqlite3_exec reports trouble by its return value and throws nothing, so the error that
        // caused the rollback is the one rethrown.
        sqlite3_exec(d->db, "ROLLBACK TO kdximport; RELEASE kdximport", nullptr, nullptr, nullptr);
        throw;
    }
}
