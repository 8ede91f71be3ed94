// The to-do items as an HTML table (IDEToDoTable.h).
#include "tasklist/IDEToDoTable.h"

#include "tasklist/IDEToDoList.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "loom/Classes.h"
#include "loom/Controls.h"
#include "rtl/Exceptions.h"
#include "rtl/Filer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace {

// The section and key are shared by ReadTableOptions and WriteTableOptions. Changing either name
// leaves options saved earlier unread, and the table then keeps its standard settings.
const QString ttSection = QStringLiteral("ToDo List");
const QString ttOptionsKey = QStringLiteral("HTMLTableOptions");
const QString ttCRLF = QStringLiteral("\r\n");
// Length of the streamed font record: size in bytes 0 to 3, face length in byte 4, face text in 5
// to 34, bold in 35, italic in 36, zero filling in 37 to 39, colour in 40 to 43. ToBytes and
// FromBytes use these offsets as plain numbers, so a change here must be made in both.
constexpr int ttFontBytes = 44;
constexpr int ttFaceChars = 30;

// The holder is empty until CreateSharedTable fills it and again after FreeSharedTable, so Table
// can return null.
std::unique_ptr<THTMLTable>& ttShared()
{
    static std::unique_ptr<THTMLTable> table;
    return table;
}

const char* ttAlignName(THAlignment A)
{
    switch (A) {
    case taRightJustify: return "RIGHT";
    case taCenter: return "CENTER";
    default: return "LEFT";
    }
}

// A middle alignment would come out as BASELINE here. BuildTags therefore leaves the attribute out
// for vaMiddle and asks for a name only in the other cases.
const char* ttVAlignName(TVAlignment A)
{
    switch (A) {
    case vaTop: return "TOP";
    case vaBottom: return "BOTTOM";
    default: return "BASELINE";
    }
}

// A cell template holds three "%s" (opening tag, value, closing tag) and
// "%%" for a percent sign; the arguments go in as they are, once.
QString ttFormat(const QString& Template, const QString& Open, const QString& Value, const QString& Close)
{
    const QString args[3] = {Open, Value, Close};
    QString r;
    r.reserve(Template.size() + Value.size() + 16);
    int next = 0;
    // One pass copies the template and appends arguments straight to the result, so a value is not
    // scanned again. With a value of "50%s done" the cell shows exactly that text, and the closing
    // tag still lands in the third placeholder.
    for (qsizetype i = 0; i < Template.size(); ++i) {
        if (Template[i] == u'%' && i + 1 < Template.size()) {
            if (Template[i + 1] == u's') {
                // A placeholder beyond the third is dropped and adds nothing to the result.
                if (next < 3) r += args[next++];
                ++i;
                continue;
            }
            if (Template[i + 1] == u'%') {
                r += u'%';
                ++i;
                continue;
            }
        }
        // This also copies a percent sign that ends the template or stands before some other
        // character.
        r += Template[i];
    }
    return r;
}

// Wraps accessors written for T in ones that take a TPersistent. The static_cast is unchecked, so
// the resulting entry may be used only on objects that really are T.
template <class T>
TPropInfo ttProp(const char* Name, TPropKind Kind, std::function<QVariant(T&)> Get,
                 std::function<void(T&, const QVariant&)> Set, QVariant Default = {}, QStringList Names = {})
{
    TPropInfo p;
    p.Name = Name;
    p.Kind = Kind;
    p.Names = std::move(Names);
    p.Default = std::move(Default);
    p.Get = [Get](TPersistent& o) { return Get(static_cast<T&>(o)); };
    p.Set = [Set](TPersistent& o, const QVariant& v) { Set(static_cast<T&>(o), v); };
    return p;
}

const QStringList ttAlignNames{QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"),
                               QStringLiteral("taCenter")};

// Enumerations read from a stream are checked against their names by the
// reader; the casts below see only valid indices.
const TPersistentClassInfo& ttColumnClass()
{
    // Built on the first call and kept for the life of the program. Registration and removal both
    // pass the address of this one object, so it must not become a temporary or a copy.
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo c;
        c.ClassName = "THTMLColumn";
        // A column made by the streaming system starts with an empty title and the class's own
        // defaults; the standard titles and widths come from the THTMLTable constructor.
        c.Create = [](TComponent* Owner) -> TComponent* { return new THTMLColumn(Owner, QString()); };
        using C = THTMLColumn;
        c.Properties.push_back(ttProp<C>(
            "Align", pkEnumeration, [](C& o) { return QVariant(qint64(o.Align())); },
            [](C& o, const QVariant& v) { o.SetAlign(THAlignment(v.toInt())); }, qint64(taCenter), ttAlignNames));
        c.Properties.push_back(ttProp<C>(
            "Height", pkInteger, [](C& o) { return QVariant(qint64(o.Height())); },
            [](C& o, const QVariant& v) { o.SetHeight(int(v.toLongLong())); }, qint64(0)));
        // The position of a name in the list is the number handed to the cast, so the names must
        // stay in the order of the TColType values. ColType has no default value here, unlike
        // Align or VAlign.
        c.Properties.push_back(ttProp<C>(
            "ColType", pkEnumeration, [](C& o) { return QVariant(qint64(o.ColType())); },
            [](C& o, const QVariant& v) { o.SetColType(TColType(v.toInt())); }, {},
            {QStringLiteral("ctActionItem"), QStringLiteral("ctStatus"), QStringLiteral("ctPriority"),
             QStringLiteral("ctOwner"), QStringLiteral("ctCategory"), QStringLiteral("ctModule")}));
        // Always written: an empty title must not read back as the column's
        // standard one.
        c.Properties.push_back(ttProp<C>(
            "Title", pkString, [](C& o) { return QVariant(o.Title()); },
            [](C& o, const QVariant& v) { o.SetTitle(v.toString()); }));
        c.Properties.push_back(ttProp<C>(
            "VAlign", pkEnumeration, [](C& o) { return QVariant(qint64(o.VAlign())); },
            [](C& o, const QVariant& v) { o.SetVAlign(TVAlignment(v.toInt())); }, qint64(vaMiddle),
            {QStringLiteral("vaTop"), QStringLiteral("vaMiddle"), QStringLiteral("vaBottom"),
             QStringLiteral("vaBaseline")}));
        c.Properties.push_back(ttProp<C>(
            "Visible", pkBoolean, [](C& o) { return QVariant(o.Visible()); },
            [](C& o, const QVariant& v) { o.SetVisible(v.toBool()); }, true));
        c.Properties.push_back(ttProp<C>(
            "Width", pkInteger, [](C& o) { return QVariant(qint64(o.Width())); },
            [](C& o, const QVariant& v) { o.SetWidth(int(v.toLongLong())); }, qint64(0)));
        c.Properties.push_back(ttProp<C>(
            "Wrap", pkBoolean, [](C& o) { return QVariant(o.Wrap()); },
            [](C& o, const QVariant& v) { o.SetWrap(v.toBool()); }, true));
        return c;
    }();
    return c;
}

const TPersistentClassInfo& ttTableClass()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo c;
        c.ClassName = "THTMLTable";
        c.Create = [](TComponent* Owner) -> TComponent* { return new THTMLTable(Owner); };
        using T = THTMLTable;
        c.Properties.push_back(ttProp<T>(
            "Align", pkEnumeration, [](T& o) { return QVariant(qint64(o.Align)); },
            [](T& o, const QVariant& v) { o.Align = THAlignment(v.toInt()); }, qint64(taLeftJustify), ttAlignNames));
        // The colour passes through a signed 32-bit value, so one with its top bit set is streamed
        // as a negative number: 0xFF00000F becomes -16777201. The cast back keeps the low 32 bits
        // and restores the same colour.
        c.Properties.push_back(ttProp<T>(
            "BackgroundColor", pkInteger, [](T& o) { return QVariant(qint64(qint32(o.BColor))); },
            [](T& o, const QVariant& v) { o.BColor = std::uint32_t(v.toLongLong()); }));
        c.Properties.push_back(ttProp<T>(
            "BorderWidth", pkInteger, [](T& o) { return QVariant(qint64(o.Border)); },
            [](T& o, const QVariant& v) { o.Border = int(v.toLongLong()); }));
        c.Properties.push_back(ttProp<T>(
            "Caption", pkString, [](T& o) { return QVariant(o.Caption); },
            [](T& o, const QVariant& v) { o.Caption = v.toString(); }, QString()));
        c.Properties.push_back(ttProp<T>(
            "CellPadding", pkInteger, [](T& o) { return QVariant(qint64(o.CellPadding)); },
            [](T& o, const QVariant& v) { o.CellPadding = int(v.toLongLong()); }));
        c.Properties.push_back(ttProp<T>(
            "CellSpacing", pkInteger, [](T& o) { return QVariant(qint64(o.CellSpacing)); },
            [](T& o, const QVariant& v) { o.CellSpacing = int(v.toLongLong()); }));
        c.Properties.push_back(ttProp<T>(
            "Width", pkInteger, [](T& o) { return QVariant(qint64(o.Width)); },
            [](T& o, const QVariant& v) { o.Width = int(v.toLongLong()); }));
        return c;
    }();
    return c;
}

} // namespace

// ---- font record ---------------------------------------------------------------------

QByteArray THTMLFont::ToBytes() const
{
    // Starting from zeros gives the unused face characters and the three filling bytes a fixed
    // value, so equal fonts give equal records.
    QByteArray b(ttFontBytes, '\0');
    std::memcpy(b.data(), &Size, 4);
    // The cut keeps the text inside bytes 5 to 34. A face of 40 bytes is stored as its first 30,
    // with 30 in the length byte; without the cut it would run over the flags and the colour.
    const QByteArray face = Face.left(ttFaceChars);
    b[4] = char(face.size());
    std::memcpy(b.data() + 5, face.constData(), size_t(face.size()));
    b[35] = Bold ? 1 : 0;
    b[36] = Italic ? 1 : 0;
    std::memcpy(b.data() + 40, &Color, 4);
    return b;
}

THTMLFont THTMLFont::FromBytes(const QByteArray& Bytes)
{
    THTMLFont f;
    // The fixed offsets below are valid only for a full record, so any other length is refused
    // before a byte is read.
    if (Bytes.size() != ttFontBytes) throw EReadError(QStringLiteral("Invalid property value"));
    std::memcpy(&f.Size, Bytes.constData(), 4);
    // The length byte is taken as unsigned and capped. A stored 200 yields 30 characters instead
    // of reading the flags and colour as part of the name.
    const int n = qMin(int(quint8(Bytes[4])), ttFaceChars);
    f.Face = Bytes.mid(5, n);
    f.Bold = Bytes[35] != 0;
    f.Italic = Bytes[36] != 0;
    std::memcpy(&f.Color, Bytes.constData() + 40, 4);
    return f;
}

// ---- helpers -------------------------------------------------------------------------

QString HTMLEscape(const QString& Text) { return Text.toHtmlEscaped(); }

// Returns the value with its quotation marks, ready to follow an attribute name. Red sits in the
// lowest byte of Color but comes first in HTML, so 0x00336699 gives "#996633".
QString HTMLColorValue(std::uint32_t Color)
{
    quint32 rgb = Color;
    // A value with anything in its top byte is not a plain RGB colour. ColorToScreen turns it into
    // one, which is packed again with red lowest so that the formatting below serves both cases.
    if (Color & 0xFF000000u) {
        const QColor c = ColorToScreen(qint64(qint32(Color)));
        rgb = quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    }
    return QStringLiteral("\"#%1%2%3\"")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---- columns -------------------------------------------------------------------------

THTMLColumn::THTMLColumn(TComponent* Owner, const QString& RefString)
    : TComponent(Owner), FRefString(RefString), FTitle(RefString)
{
    // The tags must exist before any setter is called, because CellTags and TitleTags read FTags
    // without checking it.
    BuildTags();
}

void THTMLColumn::DefineProperties(TFiler& Filer)
{
    TComponent::DefineProperties(Filer);
    // The font travels as one raw block of ttFontBytes. Reading goes through SetFont, so the tag
    // template is rebuilt along with it.
    Filer.DefineProperty(
        "Font", [this](TReader& R) { SetFont(THTMLFont::FromBytes(R.ReadBuffer(ttFontBytes))); },
        [this](TWriter& W) { W.WriteBuffer(FFont.ToBytes()); }, true);
}

// Copies the look of the column but not FColType, which ReadOptions copies separately. FTags is
// rebuilt from the copied fields, since the direct assignments bypass the setters.
void THTMLColumn::AssignTo(THTMLColumn& Dest) const
{
    Dest.FRefString = FRefString;
    Dest.FFont = FFont;
    Dest.FAlign = FAlign;
    Dest.FVAlign = FVAlign;
    Dest.FWrap = FWrap;
    Dest.FHeight = FHeight;
    Dest.FWidth = FWidth;
    Dest.FTitle = FTitle;
    Dest.FVisible = FVisible;
    Dest.BuildTags();
}

void THTMLColumn::SetFont(const THTMLFont& Value)
{
    FFont = Value;
    // Cut to the length the font record can hold, so the face shown in the tags is the same one
    // that comes back after saving and loading.
    FFont.Face = FFont.Face.left(ttFaceChars);
    BuildTags();
}
// FTags is a cached result of the formatting fields. A setter that changed its field without
// calling BuildTags would leave cells with the old look.
void THTMLColumn::SetAlign(THAlignment Value)
{
    FAlign = Value;
    BuildTags();
}
void THTMLColumn::SetVAlign(TVAlignment Value)
{
    FVAlign = Value;
    BuildTags();
}
void THTMLColumn::SetWrap(bool Value)
{
    FWrap = Value;
    BuildTags();
}
void THTMLColumn::SetHeight(int Value)
{
    FHeight = Value;
    BuildTags();
}
void THTMLColumn::SetWidth(int Value)
{
    FWidth = Value;
    BuildTags();
}
void THTMLColumn::SetTitle(const QString& Value)
{
    FTitle = Value;
    BuildTags();
}

// Builds the template that ttFormat fills. The opening tag is itself a placeholder, so one
// template serves both TD and TH cells. For a centred column of width 5 with middle alignment and
// wrapping on, it begins with %s ALIGN=CENTER WIDTH="5%%".
void THTMLColumn::BuildTags()
{
    QString t = QStringLiteral("%s ALIGN=") + QLatin1String(ttAlignName(FAlign));
    if (FVAlign != vaMiddle) t += QStringLiteral(" VALIGN=") + QLatin1String(ttVAlignName(FVAlign));
    if (!FWrap) t += QStringLiteral(" NOWRAP");
    if (FHeight > 0) t += QStringLiteral(" HEIGHT=") + QString::number(FHeight);
    // The percent sign is doubled because ttFormat turns the pair into one: a width of 45 is
    // stored as 45%% and reaches the page as 45%. Unlike the height, the width is written even
    // when it is 0.
    t += QStringLiteral(" WIDTH=\"") + QString::number(FWidth) + QStringLiteral("%%\">");
    // Size 3, no face and colour 0 need no FONT element. The same flag decides on the closing tag
    // below, so the two stay paired; bold and italic are handled apart from it.
    const bool font = FFont.Size != 3 || !FFont.Face.isEmpty() || FFont.Color != 0;
    if (font) {
        t += QStringLiteral("<FONT");
        if (FFont.Size != 3) t += QStringLiteral(" SIZE=") + QString::number(FFont.Size);
        if (!FFont.Face.isEmpty()) {
            // The face is text of the template: a percent sign in it stays one.
            QString face = HTMLEscape(QString::fromLatin1(FFont.Face));
            face.replace(u'%', QStringLiteral("%%"));
            t += QStringLiteral(" FACE=\"") + face + u'"';
        }
        if (FFont.Color != 0) t += QStringLiteral(" COLOR=") + HTMLColorValue(FFont.Color);
        t += u'>';
    }
    if (FFont.Bold) t += QStringLiteral("<B>");
    if (FFont.Italic) t += QStringLiteral("<I>");
    t += QStringLiteral("%s");
    // Closing tags come in the reverse order of the opening ones, which keeps the elements
    // properly nested.
    if (FFont.Italic) t += QStringLiteral("</I>");
    if (FFont.Bold) t += QStringLiteral("</B>");
    if (font) t += QStringLiteral("</FONT>");
    t += QStringLiteral("%s");
    FTags = t;
}

// A null item asks for the column title, which is how TitleTags gets the heading through the same
// path as the data.
QString THTMLColumn::GetData(const IPtr<INTAToDoItem>& Item) const
{
    QString r;
    if (!Item) {
        r = FTitle;
    } else {
        switch (FColType) {
        case ctActionItem: r = Item->GetText(); break;
        case ctStatus: r = ToDoStatusText(Item->GetChecked()); break;
        case ctPriority:
            // Priority 0 leaves the text empty and so ends up as the dash below, while priority 2
            // gives "2".
            if (Item->GetPriority() != 0) r = QString::number(Item->GetPriority());
            break;
        case ctOwner: r = Item->GetOwner(); break;
        case ctCategory: r = Item->GetCategory(); break;
        case ctModule: r = Item->GetModuleName(); break;
        }
    }
    // An empty title or value becomes a dash, so no cell is written without content.
    return r.isEmpty() ? QStringLiteral("-") : r;
}

QString THTMLColumn::CellTags(const IPtr<INTAToDoItem>& Item) const
{
    // Escaping is applied to the value alone, before it enters the template; escaping the finished
    // line would destroy the tags.
    return ttFormat(FTags, QStringLiteral("  <TD"), HTMLEscape(GetData(Item)), QStringLiteral("</TD>")) + ttCRLF;
}

QString THTMLColumn::TitleTags() const
{
    return ttFormat(FTags, QStringLiteral("  <TH"), HTMLEscape(GetData({})), QStringLiteral("</TH>")) + ttCRLF;
}

// ---- table ---------------------------------------------------------------------------

THTMLTable::THTMLTable(TComponent* Owner) : TComponent(Owner)
{
    struct Def {
        TColType Type;
        const char* Title;
        THAlignment Align;
        int Width;
        const char* Name;
    };
    // The order here is the left-to-right order of the columns and also the order in which they
    // are streamed. The widths are percentages and add up to 100: 45 + 5 + 5 + 15 + 15 + 15.
    static const Def defs[ColumnCount] = {
        {ctActionItem, "Action Item", taLeftJustify, 45, "a"},
        {ctStatus, "Status", taCenter, 5, "b"},
        {ctPriority, "Priority", taCenter, 5, "c"},
        {ctOwner, "Owner", taCenter, 15, "d"},
        {ctCategory, "Category", taCenter, 15, "e"},
        {ctModule, "Module", taLeftJustify, 15, "f"},
    };
    for (int i = 0; i < ColumnCount; ++i) {
        // The column is created with this table as its owner. FColumns only keeps a plain pointer
        // to it, in output order.
        auto* c = new THTMLColumn(this, QString::fromLatin1(defs[i].Title));
        c->SetColType(defs[i].Type);
        c->SetAlign(defs[i].Align);
        c->SetWidth(defs[i].Width);
        c->SetName(QString::fromLatin1(defs[i].Name));
        FColumns[size_t(i)] = c;
    }
}

void THTMLTable::DefineProperties(TFiler& Filer)
{
    TComponent::DefineProperties(Filer);
    // The columns are stored as one block of component streams laid end to end, with no count and
    // no index. They are matched by position alone, so reordering FColumns would load saved
    // settings into the wrong columns.
    Filer.DefineBinaryProperty(
        "Columns",
        [this](const QByteArray& Data) {
            qsizetype pos = 0;
            for (THTMLColumn* c : FColumns) {
                // A block that ends early leaves the remaining columns as they were. The loop
                // relies on ReadComponentAt moving pos past the component it has read.
                if (pos >= Data.size()) break;
                ReadComponentAt(Data, pos, c);
            }
        },
        [this] {
            QByteArray out;
            for (THTMLColumn* c : FColumns) out += WriteRootComponent(*c);
            return out;
        },
        true);
}

void THTMLTable::AssignTo(THTMLTable& Dest) const
{
    Dest.BColor = BColor;
    Dest.Caption = Caption;
    Dest.Align = Align;
    Dest.Border = Border;
    Dest.CellSpacing = CellSpacing;
    Dest.CellPadding = CellPadding;
    Dest.Width = Width;
    // Columns are copied value by value into the ones Dest already has. The pointers stay put, so
    // each table keeps its own columns.
    for (int i = 0; i < ColumnCount; ++i) FColumns[size_t(i)]->AssignTo(*Dest.FColumns[size_t(i)]);
}

// Produces a heading row and then one row per item. The text is returned and also kept in FHTML,
// so a later call replaces what the earlier one stored.
QString THTMLTable::GenerateTable(const QList<IPtr<INTAToDoItem>>& Items)
{
    QString h = QStringLiteral("<TABLE ");
    if (Align != taLeftJustify) h += QStringLiteral(" ALIGN=") + QLatin1String(ttAlignName(Align));
    h += QStringLiteral(" BGCOLOR=") + HTMLColorValue(BColor);
    if (Border > 0) h += QStringLiteral(" BORDER=") + QString::number(Border);
    // Only a spacing of 2 is left out, so 0 is written explicitly. Border, padding and width are
    // left out when they are 0 or less.
    if (CellSpacing != 2) h += QStringLiteral(" CELLSPACING=") + QString::number(CellSpacing);
    if (CellPadding > 0) h += QStringLiteral(" CELLPADDING=") + QString::number(CellPadding);
    if (Width > 0) h += QStringLiteral(" WIDTH=\"") + QString::number(Width) + QStringLiteral("%\"");
    h += u'>' + ttCRLF;
    if (!Caption.isEmpty())
        h += QStringLiteral("<CAPTION>") + HTMLEscape(Caption) + QStringLiteral("</CAPTION>") + ttCRLF;
    h += QStringLiteral("<TR>") + ttCRLF;
    // The heading row and the item rows must apply the same Visible test, or headings would stand
    // over the wrong data.
    for (THTMLColumn* c : FColumns)
        if (c->Visible()) h += c->TitleTags();
    h += QStringLiteral("</TR>") + ttCRLF;
    for (const IPtr<INTAToDoItem>& item : Items) {
        h += QStringLiteral("<TR>") + ttCRLF;
        for (THTMLColumn* c : FColumns)
            if (c->Visible()) h += c->CellTags(item);
        h += QStringLiteral("</TR>") + ttCRLF;
    }
    h += QStringLiteral("</TABLE>") + ttCRLF;
    FHTML = h;
    return h;
}

// Collects the current items first and then formats them. Without a to-do list the result is still
// a full table, with only its heading row.
QString THTMLTable::GenerateTable()
{
    QList<IPtr<INTAToDoItem>> items;
    if (const IPtr<TToDoList> list = ToDoList()) {
        const int n = list->GetItemCount();
        // The count is read once, while GetItem may fail later. If there were 5 items and the
        // third call throws, the table holds the first two.
        for (int i = 0; i < n; ++i) {
            try {
                items << list->GetItem(i);
            } catch (const Exception&) {
                break; // the list shrank under us: what was read is the table
            }
        }
    }
    return GenerateTable(items);
}

void THTMLTable::CopyToClipboard()
{
    // The text is generated before the clipboard is cleared, so an exception while generating
    // leaves the user's earlier contents in place.
    const QString html = GenerateTable();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();
    auto* data = new QMimeData;
    // The same markup is offered in both forms: a program that accepts HTML pastes a table, and a
    // plain text editor gets the source. The clipboard takes ownership of the object, so it is not
    // deleted here.
    data->setText(html);
    data->setHtml(html);
    clipboard->setMimeData(data);
}

void THTMLTable::SaveToFile(const QString& FileName)
{
    const QString html = GenerateTable();
    QSaveFile f(FileName);
    // The file starts with the UTF-16 little-endian byte order mark, and each code unit after it
    // takes two bytes; a text of 10 units gives 22 bytes. The explicit length makes the array
    // exactly the two mark bytes.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    // QSaveFile replaces the target only when commit succeeds. A failed open, a short write or a
    // failed commit therefore ends in the exception with an existing file left as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, f.errorString()));
}

QByteArray THTMLTable::WriteOptions() { return WriteRootComponent(*this); }

void THTMLTable::ReadOptions(const QByteArray& Stream)
{
    // Read into a table of its own first: a damaged stream changes nothing.
    THTMLTable read;
    ReadRootComponent(Stream, 0, &read);
    read.AssignTo(*this);
    // AssignTo leaves the column type out, so it is carried over here. Without this step a column
    // could get the stored title and width but go on showing its previous kind of data.
    for (int i = 0; i < ColumnCount; ++i) FColumns[size_t(i)]->SetColType(read.FColumns[size_t(i)]->ColType());
}

// ---- the shared table ------------------------------------------------------------------

THTMLTable* Table() { return ttShared().get(); }

// Calling it again returns the existing table with its settings. The holder keeps ownership:
// callers must not delete the pointer, and it is valid only until FreeSharedTable.
THTMLTable* CreateSharedTable()
{
    if (!ttShared()) ttShared() = std::make_unique<THTMLTable>();
    return ttShared().get();
}

void FreeSharedTable() { ttShared().reset(); }

// Needs CreateSharedTable to have run first; without a table or a settings store it does nothing.
void ReadTableOptions()
{
    THTMLTable* table = Table();
    TRegistryIniFile* ini = AppIniFile();
    if (!table || !ini) return;
    const QByteArray stream = ini->ReadBinaryData(ttSection, ttOptionsKey);
    // No stored value is not an error: the table keeps the settings it has.
    if (stream.isEmpty()) return;
    try {
        table->ReadOptions(stream);
    } catch (const Exception&) {
        // A value that cannot be read is ignored: the table keeps its options.
    }
}

// Must run before FreeSharedTable, because without a table nothing is written and the stored value
// stays as it was.
void WriteTableOptions()
{
    THTMLTable* table = Table();
    TRegistryIniFile* ini = AppIniFile();
    if (table && ini) ini->WriteBinaryData(ttSection, ttOptionsKey, table->WriteOptions());
}

namespace IDEToDoTable {

namespace {
// The table's streamed classes, taken out of the class registry newest first.
kx::RegistrationList gTableClasses;
} // namespace

void initialization()
{
    RegisterClass<THTMLColumn>(&ttColumnClass());
    RegisterClass<THTMLTable>(&ttTableClass());
    // Each handle holds the call that undoes one registration, added in the order in which the
    // classes were registered.
    gTableClasses << kx::RegistrationHandle([] { UnRegisterClass(&ttColumnClass()); })
                  << kx::RegistrationHandle([] { UnRegisterClass(&ttTableClass()); });
}

void finalization()
{
    // The shared table goes first, while its class and the column class are still registered.
    // Options are not saved here, so WriteTableOptions has to be called earlier if changes are to
    // be kept.
    FreeSharedTable();
    gTableClasses.reset();
}

} // namespace IDEToDoTable
