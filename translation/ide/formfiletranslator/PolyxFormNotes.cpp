// Form notes items and the form notes file: the five extra fields in the old
// text form (keys after the base item's) and in XLIFF (custom properties).
#include "formfiletranslator/PolyxFormNotes.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/CodePages.h"
#include "rtl/SysUtils.h"

namespace {

// Extends the base notes item with order, class type, localize flag and open and close markers,
// and carries these through both storage forms. In the old text form GetText appends them as keyed
// fields behind the base text and SetText looks them up again; in XLIFF the file class reads and
// writes them as properties of the item's group. New items take their code pages from the LCIDs in
// the file's statistics, with 0 standing in for an invalid LCID.
std::int32_t formCodePageOf(std::uint32_t lcid)
{
    return IsValidLCID(lcid) ? static_cast<std::int32_t>(LCIDToCodePage(lcid)) : 0;
}

} // namespace

TPolyxFormNotesItem::TPolyxFormNotesItem(std::int32_t origCodePage, std::int32_t xlatCodePage)
    : TPolyxNotesItem(origCodePage, xlatCodePage)
{}

TPolyxFormNotesItem::~TPolyxFormNotesItem() = default;

QByteArray TPolyxFormNotesItem::GetText(std::int32_t origCodePage, std::int32_t xlatCodePage, bool withTranslation)
{
    QByteArray r = TPolyxNotesItem::GetText(origCodePage, xlatCodePage, withTranslation);
    // A separator at the end of the base text is taken off, because each field below brings its
    // own in front; otherwise two would stand before "Order:".
    if (r.endsWith(PolyxSeparator)) r.chop(1);
    const QByteArray sep(1, PolyxSeparator);
    r += sep + "Order:" + QByteArray::number(FOrder);
    r += sep + "Type:" + kx::toAnsi(FClassType);
    r += sep + "Localize:" + (FLocalize ? "1" : "0");
    r += sep + "Open:" + kx::toAnsi(FOpen);
    r += sep + "Close:" + kx::toAnsi(FClose);
    r += sep;
    return r;
}

void TPolyxFormNotesItem::SetText(std::int32_t origCodePage, std::int32_t xlatCodePage, const QByteArray& text)
{
    TPolyxNotesItem::SetText(origCodePage, xlatCodePage, text);
    const QString t = kx::fromAnsi(text);
    const auto value = [&](const char* key) {
        // The separator is part of the search key, so a word such as "Open:" inside a value is not
        // taken for the field unless a separator stands right before it.
        return GetOldNotesValue(t, QString(QChar(PolyxSeparator)) + QString::fromLatin1(key));
    };
    FOrder = StrToInt(value("Order:"));
    FClassType = value("Type:");
    FLocalize = StrToInt(value("Localize:")) != 0;
    FOpen = value("Open:");
    FClose = value("Close:");
}

void TPolyxFormNotesItem::Assign(const IPtr<IPolyxNotesItem>& source)
{
    if (!source) return;
    const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(source);
    // Assigning an item to itself ends here, before the base class copies anything. Both sides are
    // compared as IPolyxFormNotesItem pointers, since the addresses of different bases of one
    // object may differ.
    if (form && form.get() == static_cast<IPolyxFormNotesItem*>(this)) return;
    TPolyxNotesItem::Assign(source);
    // A source that is a plain notes item supplies the base fields alone; the five form fields
    // keep their values.
    if (form) {
        FOrder = form->GetOrder();
        FClassType = form->GetClassType();
        FLocalize = form->GetLocalize();
        FOpen = form->GetOpen();
        FClose = form->GetClose();
    }
}

IPtr<IPolyxNotesItem> NewPolyxFormNotesItem(std::int32_t origCodePage, std::int32_t xlatCodePage)
{
    return IPtr<IPolyxNotesItem>(
        static_cast<IPolyxFormNotesItem*>(new TPolyxFormNotesItem(origCodePage, xlatCodePage)));
}

IPtr<IPolyxNotesItem> TPolyxFormNotesFile::CreateNotesItem()
{
    return NewPolyxFormNotesItem(formCodePageOf(FStats->GetOrigLCID()), formCodePageOf(FStats->GetXlatLCID()));
}

void TPolyxFormNotesFile::ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item)
{
    const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(item);
    // An item without the form interface has nowhere to put these properties and is left as the
    // base reading made it.
    if (!form) return;
    form->SetOrder(StrToInt(ReadProp(group, QStringLiteral("Order"), QString())));
    form->SetClassType(ReadProp(group, QStringLiteral("Type"), QString()));
    // Any non-zero number counts as true, while writing produces just "1" or "0".
    form->SetLocalize(StrToInt(ReadProp(group, QStringLiteral("Localize"), QString())) != 0);
    form->SetOpen(ReadProp(group, QStringLiteral("Open"), QString()));
    form->SetClose(ReadProp(group, QStringLiteral("Close"), QString()));
}

void TPolyxFormNotesFile::WriteCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item)
{
    const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(item);
    if (!form) return;
    WriteProp(group, QStringLiteral("Order"), QString::number(form->GetOrder()), FFormatted);
    WriteProp(group, QStringLiteral("Type"), form->GetClassType(), FFormatted);
    WriteProp(group, QStringLiteral("Localize"), form->GetLocalize() ? QStringLiteral("1") : QStringLiteral("0"),
              FFormatted);
    WriteProp(group, QStringLiteral("Open"), form->GetOpen(), FFormatted);
    WriteProp(group, QStringLiteral("Close"), form->GetClose(), FFormatted);
}

TPolyxBaseNotesFileClass PolyxFormNotesClass()
{
    // The static object outlives the call, so the returned pointer stays valid and is the same one
    // at each call.
    static const TPolyxBaseNotesFileClassInfo info{[]() -> TPolyxBaseNotesFile* { return new TPolyxFormNotesFile; },
                                                   []() { return QStringLiteral(".ofn;.xfn"); }};
    return &info;
}
