// Value lists, value maps and value sets of definition-driven properties.
#include "classicdbbrowser/ExplDxValues.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "classicdbbrowser/RudCtrl.h"
#include "data/DataSet.h"
#include "rtl/CodePages.h"
#include "rtl/SysUtils.h"

#include <QMap>

#include <algorithm>
#include <memory>

namespace ExplDx {

using namespace DbExplIF;

namespace {

// Marks a display text that is kept out of the list offered to the user.
const QChar kGrave(QLatin1Char('`'));

// The parts of a map line.
struct MapLine {
    QString value;
    QString definition;
    QString display;
};

// Splits at the first "=" and then at the first ":" behind it. 1=ASC:Ascending gives the value 1,
// the definition ASC and the display Ascending; 1=ASC uses ASC for both texts; a plain ASC serves
// as all three. A definition therefore cannot contain a colon, though a value in front of "=" can.
MapLine SplitMapLine(const QString& line)
{
    MapLine m;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    m.value = eq < 0 ? line : line.left(eq);
    const QString texts = eq < 0 ? line : line.mid(eq + 1);
    const qsizetype colon = texts.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        m.definition = texts;
        m.display = texts;
    } else {
        m.definition = texts.left(colon);
        m.display = ExplMisc::DeDQuote(texts.mid(colon + 1));
    }
    return m;
}

// The code page of a language driver's symbolic name; the ANSI code page
// for a name the engine does not list.
int LangDriverCodePage(const QString& locale)
{
    // The keys are in upper case because the name is converted before the lookup.
    static const QMap<QString, int> pages{
        {QStringLiteral("VQ_ASCII"), kx::CP_ASCII},   {QStringLiteral("VQ_WIN1252"), kx::CP_WINDOWS_1252},
        {QStringLiteral("VQ_LATIN1"), kx::CP_LATIN1}, {QStringLiteral("VQ_WIN1250"), 1250},
        {QStringLiteral("VQ_WIN1251"), 1251},         {QStringLiteral("VQ_UTF8"), kx::CP_UTF8},
    };
    const int page = pages.value(locale.toUpper(), 0);
    // A listed page that this system does not support falls back to the ANSI page as well.
    return page != 0 && kx::isCodePageSupported(page) ? page : kx::ansiCodePage();
}

} // namespace

// ---- Plain lists -------------------------------------------------------------

ERuDError* TESimpleValues::CheckValid(TEProperty* property)
{
    // An open list accepts any value; a closed one accepts its own entries and the empty text. The
    // error is returned, not thrown, so the caller decides what to do with it.
    if (open_) return nullptr;
    const QString text = VToS(property->Value());
    if (!text.isEmpty() && ValueIndex(text) < 0)
        return ERuD(DbExplIF::Res::SErrorBadValue, {property->TitleName(), text});
    return nullptr;
}

int TESimpleValues::ValueIndex(const QString& text) { return ExplMisc::FindString(text, Strings()); }

// ---- Value maps ---------------------------------------------------------------

Variant TEValueMap::GetValue(int index)
{
    // Reports a bad index as a list error the caller can catch, before at() is reached with it.
    if (index < 0 || index >= Strings().size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return SToV(SplitMapLine(Strings().at(index)).value);
}

// Compares only the value part of each line; if a value is listed twice, the first line wins.
int TEValueMap::ValueIndex(const QString& text)
{
    const QStringList& lines = Strings();
    for (int i = 0; i < lines.size(); ++i) {
        if (::SameText(SplitMapLine(lines.at(i)).value, text)) return i;
    }
    return -1;
}

// The index must lie within the list, as at() requires; ValueIndex returns -1 for an unknown
// value, which must not be passed on here.
QString TEValueMap::GetDisplayText(int index) const { return SplitMapLine(Strings().at(index)).display; }

QString TEValueMap::GetDefinitionText(int index) const { return SplitMapLine(Strings().at(index)).definition; }

QString TEValueMap::ValueToText(int index, const Variant& value)
{
    // Index 0 asks for the definition text, any other index for the display text. SetText follows
    // the same convention.
    const bool display = index != 0;
    const QString text = VToS(value);
    const QStringList& lines = Strings();
    for (const QString& line : lines) {
        const MapLine m = SplitMapLine(line);
        if (::SameText(m.value, text)) return display ? m.display : m.definition;
    }
    // A first line with an empty value doubles as the default. With the lines =NONE:None and
    // 1=ASC:Ascending, the unlisted value 9 displays as None; without such a line it shows as 9.
    if (!lines.isEmpty()) {
        const MapLine first = SplitMapLine(lines.first());
        if (first.value.isEmpty()) return display ? first.display : first.definition;
    }
    return text;
}

// The reverse of ValueToText. A text that no line carries is taken as the value itself, so
// unlisted values can still be entered.
Variant TEValueMap::TextToValue(bool display, const QString& text)
{
    for (const QString& line : Strings()) {
        const MapLine m = SplitMapLine(line);
        if (::SameText(display ? m.display : m.definition, text)) return SToV(m.value);
    }
    return SToV(text);
}

QString TEValueMap::GetText(TEProperty* property, int index) { return ValueToText(index, property->Value()); }

void TEValueMap::SetText(TEProperty* property, int index, const QString& text)
{
    property->SetPropertyValue(TextToValue(index != 0, text));
}

void TEValueMap::GetDisplayTexts(TEProperty*, const TEGetStrProc& callback)
{
    QStringList texts;
    for (const QString& line : Strings()) {
        const QString display = SplitMapLine(line).display;
        // Lines without a display text, or with one that starts with a grave, still convert values
        // but are not offered for choice.
        if (!display.isEmpty() && !display.startsWith(kGrave)) texts << display;
    }
    // Sorted for the user, so the order of the definition is lost here. Two values sharing a
    // display text are offered once, and TextToValue resolves that text to the first of them.
    texts.sort();
    texts.removeDuplicates();
    for (const QString& t : std::as_const(texts)) callback(t);
}

// ---- Value sets ---------------------------------------------------------------

QString TEValueSet::ValueToText(int index, const Variant& value)
{
    const bool display = index != 0;
    const QString valueText = VToS(value);
    bool ok = false;
    qint64 bits = valueText.isEmpty() ? 0 : valueText.toLongLong(&ok);
    // A value that is not a number is treated as having no bits set.
    if (!valueText.isEmpty() && !ok) bits = 0;
    // Going through unsigned keeps a negative mask from being sign-extended: a mask of -1 keeps
    // the low 32 bits instead of all 64.
    bits &= qint64(unsigned(mask_));
    QStringList texts;
    for (const QString& line : Strings()) {
        const MapLine m = SplitMapLine(line);
        const qint64 lineBits = m.value.toLongLong(&ok);
        // A line applies only if all its bits are still set. Lines whose value is zero or not a
        // number are skipped; zero would otherwise match every value.
        if (!ok || lineBits == 0 || (bits & lineBits) != lineBits) continue;
        // The qualified call picks the map's lookup for a single line; an unqualified one would
        // come back to this method.
        texts << TEValueMap::ValueToText(index, SToV(m.value));
        // Bits already named are taken out, so order matters: a line for 3 placed before the lines
        // for 1 and 2 replaces them both.
        bits &= ~lineBits;
    }
    if (bits != 0) texts << QStringLiteral("(%1)").arg(bits);
    if (!display) return texts.join(QLatin1Char(' '));
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

Variant TEValueSet::TextToValue(bool display, const QString& text)
{
    // Only the display form is parsed; a definition text gives null.
    if (!display) return Variant::null();
    QString inner = text.trimmed();
    if (inner.startsWith(QLatin1Char('['))) inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(']'))) inner.chop(1);
    const QStringList pieces = ExplMisc::DelimList(inner.trimmed(), QStringLiteral(","));
    // A list without pieces gives null, not a set with the value 0.
    if (pieces.isEmpty()) return Variant::null();
    qint64 bits = 0;
    // Each piece must equal the display text of a line, and their bits are combined: with 1=A and
    // 2=B, "[A, B]" gives 3. The brackets are optional.
    for (const QString& raw : pieces) {
        const QString piece = raw.trimmed();
        bool found = false;
        for (const QString& line : Strings()) {
            const MapLine m = SplitMapLine(line);
            if (::SameText(m.display, piece)) {
                bits |= m.value.toLongLong();
                found = true;
                break;
            }
        }
        // One unknown piece rejects the whole text, so a mistyped name cannot silently drop a bit.
        if (!found) RuDErrorFmt(Res::SErrorCannotContain, {text, piece});
    }
    return Variant(int(bits));
}

// ---- Lists from the definitions and from data sets -------------------------------

TESimpleValues* GetStaticValues(const RudCtrl::TMDRootIds* root, const QString& rootClass, const QString& listName,
                                TEValuesClass editorClass)
{
    // The root class is part of the key because lists of the same name can differ between roots.
    const QString key = RudCtrl::MDKey({rootClass, listName, QStringLiteral("Values")});
    RudCtrl::TCachedValues* cache = RudCtrl::CachedValues();
    if (cache) {
        TEPropertyEditor* cached = nullptr;
        // A null entry is an answer too: it records that the list is not defined and saves asking
        // the definitions again.
        if (cache->Find(key, &cached)) return static_cast<TESimpleValues*>(cached);
    }
    QStringList items =
        RudCtrl::RequiresMDManager()->GetItems(root, RudCtrl::MDKey({listName, QStringLiteral("Values")}));
    std::unique_ptr<TESimpleValues> editor;
    if (!items.isEmpty()) {
        // The first item is a header, not a value: empty or "Closed" for a closed list, "Open"
        // (position 2) for an open one. It is removed before the values are stored.
        const int head =
            ExplMisc::StringOrd(items.first(), {QString(), QStringLiteral("Closed"), QStringLiteral("Open")});
        items.removeFirst();
        for (QString& item : items) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // Quotes are taken off only behind the "=", which leaves the value part of a map line
            // as written.
            item = eq < 0 ? ExplMisc::DeDQuote(item) : item.left(eq + 1) + ExplMisc::DeDQuote(item.mid(eq + 1));
        }
        editor.reset(editorClass());
        editor->SetStrings(items);
        editor->SetOpenDomain(head == 2);
    }
    // The plain pointer has to be fetched before release() empties the unique_ptr. From then on
    // the cache owns the editor and callers only borrow it.
    TESimpleValues* result = editor.get();
    if (cache) cache->Add(key, editor.release());
    else
        // Without the unit's cache nothing would own it: none is made.
        result = nullptr;
    return result;
}

TESimpleValues* GetEditor(const RudCtrl::TMDRootIds* root, const QString& rootClass, const QString& listName,
                          TEValuesClass editorClass)
{
    TESimpleValues* editor = GetStaticValues(root, rootClass, listName, editorClass);
    // Use this where the list must exist; GetStaticValues returns null for a missing one.
    if (!editor) RuDErrorFmt(Res::SErrorNoDefine, {Res::SEditor, listName});
    return editor;
}

// Reads from the current row to the end without rewinding first, and leaves the data set at its
// end. Unlike the cached lists, the returned editor belongs to the caller.
TESimpleValues* GetDatasetValues(TDataSet* dataSet, const QString& valueField, const QString& nameField,
                                 TCharCase charCase, TEValuesClass editorClass)
{
    std::unique_ptr<TESimpleValues> editor(editorClass());
    QStringList strings;
    TDataSetField* value = dataSet->FieldByName(valueField);
    TDataSetField* name = nameField.isEmpty() ? nullptr : dataSet->FieldByName(nameField);
    while (!dataSet->Eof()) {
        QString s = value->AsString();
        // With a name field each row becomes a map line, value=name, in the form SplitMapLine
        // reads.
        if (name) s += QLatin1Char('=') + name->AsString();
        // The case change covers the whole line, so the names are converted along with the values.
        if (charCase == ccUpperCase) s = s.toUpper();
        else if (charCase == ccLowerCase) s = s.toLower();
        strings << s;
        dataSet->Next();
    }
    editor->SetStrings(strings);
    return editor.release();
}

void PTrim(TEProperty* property)
{
    // Properties with the paGetValue attribute are left alone; for the others the definition text
    // is written back without its outer blanks.
    if (property->Attributes().contains(paGetValue)) return;
    property->ResetText(false, property->GetText(0).trimmed());
}

// The counterpart of ToNative: both choose the page by the same lookup, so text the page can
// represent survives the round trip.
QString ToAnsi(const QString& locale, const QByteArray& native)
{
    return kx::decodeCodePage(native, LangDriverCodePage(locale));
}

QByteArray ToNative(const QString& locale, const QString& text)
{
    return kx::encodeCodePage(text, LangDriverCodePage(locale));
}

} // namespace ExplDx
