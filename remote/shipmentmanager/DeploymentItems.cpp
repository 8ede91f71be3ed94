// Deployment items: records per platform with the "All" fallback, setters
// that store and notify only on a real change, and the XML of one
// "DeployFile" or "DeployClass" element:
//
//   <DeployFile LocalName="..." Configuration="..." Class="..." [Condition="..."] [Required="true"]>
//     <Platform Name="Android">
//       <RemoteDir>...</RemoteDir> <Operation>1</Operation>
//       <LocalCommand>...</LocalCommand>* <RemoteCommand>...</RemoteCommand>*
//       <Enabled>false</Enabled> <RemoteName>...</RemoteName> <Overwrite>true</Overwrite>
//     </Platform>
//   </DeployFile>
//   <DeployClass Name="..." [Description="..."]> ... <Extensions>.a;.b</Extensions> ... </DeployClass>
//
// A record kept under the all-platforms text (sAllPlatforms) is written
// straight into the item element, and read back from there.
#include "shipmentmanager/DeploymentModel.h"

#include "DeploymentXml.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <algorithm>

// Keeps the deployment settings of files and classes as one record per platform and moves them to
// and from XML. GetData finds or creates the records for the getters and setters, and DataClass
// lets a derived item choose the record type. Read passes the platform elements to
// ReadPlatformData, which stores much of its data through the setters, so loading an item that has
// an owner can notify that owner just as an edit does. Write walks the sorted records and has
// WritePlatformData fill each element. The derived versions of these four methods run the base
// version first and then add their own fields.
TDeployData::~TDeployData() = default;

namespace {

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// The text of a required attribute: the class library's error for a null
// value read as text, naming the attribute and the element.
QString requiredText(const QDomElement& e, const QString& attr)
{
    // The test is needed because attribute() gives an empty string for a missing attribute. One
    // that is present but empty passes and is returned as it is.
    if (!e.hasAttribute(attr))
        throw EVariantTypeCastError(
            QStringLiteral("Could not convert variant of type (Null) into type (UnicodeString): attribute \"%1\" "
                           "of element \"%2\" is missing")
                .arg(attr, e.tagName()));
    return e.attribute(attr);
}

// The platform-data children of an element written flat into the item
// (the all-platforms record).
bool hasFlatData(const QDomElement& e)
{
    // Covers the elements of files and classes alike: Enabled, RemoteName and Overwrite come from
    // file records, Extensions from class records. A new element in a WritePlatformData must be
    // added here, or a flat record holding nothing else would not be read back.
    static const QStringList names{QStringLiteral("RemoteDir"),    QStringLiteral("Operation"),
                                   QStringLiteral("LocalCommand"), QStringLiteral("RemoteCommand"),
                                   QStringLiteral("Enabled"),      QStringLiteral("RemoteName"),
                                   QStringLiteral("Overwrite"),    QStringLiteral("Extensions")};
    for (const QString& n : names)
        if (!deployxml::FindNode(e, n).isNull()) return true;
    return false;
}

} // namespace

// ---- TDeploymentItem ---------------------------------------------------------

TDeploymentItem::TDeploymentItem() = default;
TDeploymentItem::~TDeploymentItem() = default;

// FOwner points to a cell that holds the handler's address, so the result is null both when no
// owner was set and when the cell itself holds null. Callers test it before use.
TDeploymentModuleHandler* TDeploymentItem::Owner() const { return FOwner ? *FOwner : nullptr; }

// Shares the handler's own cell instead of storing its address, so a change of that cell is seen
// by the items that share it. Null detaches the item.
void TDeploymentItem::SetOwner(TDeploymentModuleHandler* Owner) { FOwner = Owner ? Owner->FSelf : nullptr; }

// Makes the record that GetData inserts. TDeploymentFile and TDeploymentClass return their own
// types here, and the cast to TClassData further down relies on that.
std::unique_ptr<TDeployData> TDeploymentItem::DataClass() const { return std::make_unique<TDeployData>(); }

// Looks for the platform's own record first and then for the one under sAllKey. Without Create,
// asking for "Android" when there is only an sAllKey record returns that shared record, and null
// if there is neither. With Create the platform always gets its own record, which starts with
// default values and not with a copy of the shared ones.
TDeployData* TDeploymentItem::GetData(const QString& P, bool Create)
{
    if (Create && !FPlatforms.Contains(P)) FPlatforms.Insert(P, std::shared_ptr<TDeployData>(DataClass()));
    if (FPlatforms.Contains(P)) return FPlatforms.Value(P).get();
    if (FPlatforms.Contains(sAllKey)) return FPlatforms.Value(sAllKey).get();
    return nullptr;
}

// Sorting gives the XML a steady order of platforms. AnsiCompareText ignores case, and the stable
// sort leaves names that differ only in case in the order of Keys(). The pointers belong to
// FPlatforms and are good only while their records stay in it.
QList<QPair<QString, TDeployData*>> TDeploymentItem::GetSortedPlatforms() const
{
    QList<QPair<QString, TDeployData*>> r;
    for (const QString& k : FPlatforms.Keys()) r.append({k, FPlatforms.Value(k).get()});
    std::stable_sort(r.begin(), r.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    return r;
}

// An item without an owner changes silently, which allows it to be filled before it is handed to a
// handler.
void TDeploymentItem::Modified()
{
    if (TDeploymentModuleHandler* owner = Owner()) owner->Notify(AsItem(), dcItemChanged);
}

// Hands out the live list, not a copy: a change made through the pointer skips Modified, and if
// the platform has no record of its own it reaches the list shared under sAllKey. Null means that
// neither record exists.
QStringList* TDeploymentItem::itemGetLocalCommands(const QString& P)
{
    TDeployData* d = GetData(P, false);
    return d ? &d->LocalCommands : nullptr;
}

// doNotSpecified stands both for a record without an operation and for no record at all.
TDeployOperation TDeploymentItem::itemGetOperation(const QString& P)
{
    TDeployData* d = GetData(P, false);
    return d ? d->Operation : doNotSpecified;
}

QStringList* TDeploymentItem::itemGetRemoteCommands(const QString& P)
{
    TDeployData* d = GetData(P, false);
    return d ? &d->RemoteCommands : nullptr;
}

QString TDeploymentItem::itemGetRemoteDir(const QString& P)
{
    TDeployData* d = GetData(P, false);
    return d ? d->RemoteDir : QString();
}

// Unlike the setters, notifies without comparing anything first. Once the record is gone, the
// getters fall back to the sAllKey record if there is one.
void TDeploymentItem::itemRemovePlatform(const QString& P)
{
    FPlatforms.Remove(P);
    Modified();
}

void TDeploymentItem::itemSetCondition(const QString& Value)
{
    if (FCondition == Value) return;
    FCondition = Value;
    Modified();
}

// Asks for the record with Create, so the value goes into the platform's own record and never into
// the shared one that the getter may have been showing.
void TDeploymentItem::itemSetOperation(const QString& P, TDeployOperation Op)
{
    TDeployData* d = GetData(P, true);
    if (d->Operation == Op) return;
    d->Operation = Op;
    Modified();
}

void TDeploymentItem::itemSetRemoteDir(const QString& P, const QString& Dir)
{
    TDeployData* d = GetData(P, true);
    if (d->RemoteDir == Dir) return;
    d->RemoteDir = Dir;
    Modified();
}

void TDeploymentItem::itemSetRequired(bool Value)
{
    if (FRequired == Value) return;
    FRequired = Value;
    Modified();
}

void TDeploymentItem::Read(const QDomElement& Element)
{
    // A Platform element must carry a Name, since that becomes the key of its record.
    for (const QDomElement& child : deployxml::GetElementsByTagName(Element, QStringLiteral("Platform")))
        ReadPlatformData(child, deployxml::ExpectAttributeNode(child, QStringLiteral("Name")));
    // A record kept under the all-platforms text was written flat into the
    // item element: read it back under that key.
    if (hasFlatData(Element)) ReadPlatformData(Element, sAllPlatforms);
    if (Element.hasAttribute(QStringLiteral("Condition")))
        itemSetCondition(Element.attribute(QStringLiteral("Condition")));
    if (Element.hasAttribute(QStringLiteral("Required")))
        itemSetRequired(deployxml::boolValue(Element.attribute(QStringLiteral("Required"))));
}

// Takes over the elements that are present and leaves the rest of the record alone. Commands are
// appended in document order, and GetData is called inside the loops so that a platform without
// commands gets no record on their account.
void TDeploymentItem::ReadPlatformData(const QDomElement& E, const QString& P)
{
    if (const QDomElement n = deployxml::FindNode(E, QStringLiteral("RemoteDir")); !n.isNull())
        itemSetRemoteDir(P, n.text());
    if (const QDomElement n = deployxml::FindNode(E, QStringLiteral("Operation")); !n.isNull())
        itemSetOperation(P, deployxml::operationValue(n));
    for (const QDomElement& c : deployxml::GetElementsByTagName(E, QStringLiteral("LocalCommand")))
        GetData(P, true)->LocalCommands.append(c.text());
    for (const QDomElement& c : deployxml::GetElementsByTagName(E, QStringLiteral("RemoteCommand")))
        GetData(P, true)->RemoteCommands.append(c.text());
}

// QDomElement is a handle to a shared node, so passing it by value still changes the caller's
// document.
void TDeploymentItem::Write(QDomElement Element)
{
    if (!FCondition.isEmpty()) Element.setAttribute(QStringLiteral("Condition"), FCondition);
    if (FRequired) Element.setAttribute(QStringLiteral("Required"), QStringLiteral("true"));
    for (const auto& [key, data] : GetSortedPlatforms()) {
        // The all-platforms record gets no Platform element of its own; Read finds its values
        // directly in the item element.
        if (key == sAllPlatforms) {
            WritePlatformData(Element, data, key);
            continue;
        }
        QDomElement p = Element.ownerDocument().createElement(QStringLiteral("Platform"));
        p.setAttribute(QStringLiteral("Name"), key);
        Element.appendChild(p);
        WritePlatformData(p, data, key);
    }
}

// Values that equal "nothing set" are left out: an empty directory and doNotSpecified write no
// element. The operation is stored as its number, so renumbering TDeployOperation would change the
// meaning of saved projects.
void TDeploymentItem::WritePlatformData(QDomElement Target, TDeployData* Data, const QString&)
{
    if (!Data->RemoteDir.isEmpty()) deployxml::setChildText(Target, QStringLiteral("RemoteDir"), Data->RemoteDir);
    if (Data->Operation != doNotSpecified)
        deployxml::setChildText(Target, QStringLiteral("Operation"), QString::number(Data->Operation));
    // appendChildText is used here because the same tag may occur many times, one element for each
    // command.
    for (const QString& c : Data->LocalCommands) deployxml::appendChildText(Target, QStringLiteral("LocalCommand"), c);
    for (const QString& c : Data->RemoteCommands)
        deployxml::appendChildText(Target, QStringLiteral("RemoteCommand"), c);
}

// ---- TDeploymentFile ----------------------------------------------------------

TDeploymentFile::TDeploymentFile(const QString& LocalName) : FLocalName(LocalName) {}

std::unique_ptr<TDeployData> TDeploymentFile::DataClass() const { return std::make_unique<TFileData>(); }

// With no record to go by, a file counts as not enabled, whereas GetOverwrite below answers true
// in the same case.
bool TDeploymentFile::GetEnabled(const QString& P)
{
    const TFileData* d = GetFileData(P, false);
    return d && d->Enabled;
}

// An empty stored name means that the file keeps its local name: the result is then the file part
// of FLocalName, without the folder.
QString TDeploymentFile::GetRemoteName(const QString& P)
{
    const TFileData* d = GetFileData(P, false);
    if (d && !d->RemoteName.isEmpty()) return d->RemoteName;
    return ExtractFileName(FLocalName);
}

bool TDeploymentFile::GetOverwrite(const QString& P)
{
    const TFileData* d = GetFileData(P, false);
    return !d || d->Overwrite;
}

// Returns from the calling method when nothing changes, so it has to be the last statement of a
// void method whose parameter is called Value. It expands to several statements and cannot be the
// body of an if without braces. The final semicolon comes from the place of use.
#define KX_SET_FIELD(field)                                                                                            \
    if (field == Value) return;                                                                                        \
    field = Value;                                                                                                     \
    Modified()

void TDeploymentFile::SetConfiguration(const QString& Value) { KX_SET_FIELD(FConfiguration); }
void TDeploymentFile::SetDeploymentClass(const QString& Value)
{
    if (FClass == Value) return;
    FClass = Value;
    // The index is updated before Modified, so whoever is notified already finds the file under
    // its new class.
    if (TDeploymentModuleHandler* owner = Owner()) owner->FileIndexChanged(this);
    Modified();
}
void TDeploymentFile::SetLocalName(const QString& Value)
{
    if (FLocalName == Value) return;
    // The old name is kept because the owner needs both keys. With configuration "Debug" and
    // platform "Android", renaming a.so to b.so passes "DebugAndroida.so" and "DebugAndroidb.so".
    const QString old = FLocalName;
    FLocalName = Value;
    if (TDeploymentModuleHandler* owner = Owner()) {
        owner->FileRenamed(this, FConfiguration + FPlatform + old, FConfiguration + FPlatform + Value);
        owner->FileIndexChanged(this);
    }
    Modified();
}
void TDeploymentFile::SetFilePlatform(const QString& Value) { KX_SET_FIELD(FPlatform); }

void TDeploymentFile::SetEnabled(const QString& P, bool Value)
{
    TFileData* d = GetFileData(P, true);
    KX_SET_FIELD(d->Enabled);
}

void TDeploymentFile::SetRemoteName(const QString& P, const QString& Value)
{
    TFileData* d = GetFileData(P, true);
    KX_SET_FIELD(d->RemoteName);
}

void TDeploymentFile::SetOverwrite(const QString& P, bool Value)
{
    TFileData* d = GetFileData(P, true);
    KX_SET_FIELD(d->Overwrite);
}

void TDeploymentFile::ReadPlatformData(const QDomElement& E, const QString& P)
{
    TDeploymentItem::ReadPlatformData(E, P);
    // The all-platforms key is not a platform of the file, so FPlatform keeps its value then. With
    // several Platform elements the last one read stays in FPlatform.
    SetFilePlatform(P == sAllPlatforms ? FPlatform : P);
    const QDomElement enabled = deployxml::FindNode(E, QStringLiteral("Enabled"));
    // A missing Enabled element means true, the counterpart of WritePlatformData, which writes the
    // element only for false.
    SetEnabled(P, enabled.isNull() || deployxml::boolValue(enabled.text()));
    if (const QDomElement n = deployxml::FindNode(E, QStringLiteral("RemoteName")); !n.isNull())
        SetRemoteName(P, n.text());
    if (const QDomElement n = deployxml::FindNode(E, QStringLiteral("Overwrite")); !n.isNull())
        SetOverwrite(P, deployxml::boolValue(n.text()));
}

// The base part runs first and sets FPlatform, which SetLocalName uses in the keys it passes to
// the owner. A missing LocalName raises the error from requiredText, and the rest is not read.
void TDeploymentFile::Read(const QDomElement& Element)
{
    TDeploymentItem::Read(Element);
    SetLocalName(requiredText(Element, QStringLiteral("LocalName")));
    // Set directly and not through SetDeploymentClass, so that clearing and setting the class cost
    // one index update in place of two. An absent Class attribute leaves it empty.
    FClass.clear();
    if (Element.hasAttribute(QStringLiteral("Class"))) FClass = Element.attribute(QStringLiteral("Class"));
    if (TDeploymentModuleHandler* owner = Owner()) owner->FileIndexChanged(this);
    if (Element.hasAttribute(QStringLiteral("Configuration")))
        SetConfiguration(Element.attribute(QStringLiteral("Configuration")));
}

void TDeploymentFile::WritePlatformData(QDomElement Target, TDeployData* Data, const QString& Key)
{
    TDeploymentItem::WritePlatformData(Target, Data, Key);
    if (const auto* d = dynamic_cast<TFileData*>(Data)) {
        if (!d->Enabled) deployxml::setChildText(Target, QStringLiteral("Enabled"), boolText(false));
        if (!d->RemoteName.isEmpty()) deployxml::setChildText(Target, QStringLiteral("RemoteName"), d->RemoteName);
        // Written for true and false alike, unlike Enabled. For a file's all-platforms record this
        // also means that there is always one element for hasFlatData to find.
        deployxml::setChildText(Target, QStringLiteral("Overwrite"), boolText(d->Overwrite));
    }
}

// LocalName has to be written even when empty, because Read refuses an element without it.
void TDeploymentFile::Write(QDomElement Element)
{
    TDeploymentItem::Write(Element);
    Element.setAttribute(QStringLiteral("LocalName"), FLocalName);
    Element.setAttribute(QStringLiteral("Configuration"), FConfiguration);
    Element.setAttribute(QStringLiteral("Class"), FClass);
}

// ---- TDeploymentClass ---------------------------------------------------------

TDeploymentClass::TDeploymentClass(const QString& ClassId) : FClassId(ClassId) {}

std::unique_ptr<TDeployData> TDeploymentClass::DataClass() const { return std::make_unique<TClassData>(); }

void TDeploymentClass::SetClassId(const QString& Value) { KX_SET_FIELD(FClassId); }
void TDeploymentClass::SetDescription(const QString& Value) { KX_SET_FIELD(FDescription); }

#undef KX_SET_FIELD

// Compares the file's extension, dot included, with each entry of the list, ignoring case. With
// ".a;.b", the file lib.A has the extension ".A" and matches the first entry. Entries are not
// trimmed, so a space after a semicolon would become part of the next one. Without a record for P
// or a shared one there is no match.
bool TDeploymentClass::MatchesExtension(const QString& FileName, const QString& P)
{
    const auto* d = static_cast<TClassData*>(GetData(P, false));
    if (!d) return false;
    const QString ext = ExtractFileExt(FileName);
    for (const QString& part : d->Extensions.split(QLatin1Char(';')))
        if (part.compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TDeploymentClass::ReadPlatformData(const QDomElement& E, const QString& P)
{
    TDeploymentItem::ReadPlatformData(E, P);
    // The cast holds because GetData creates records through DataClass, which returns TClassData
    // here. The text is kept unsplit, and MatchesExtension splits it on each call.
    if (const QDomElement n = deployxml::FindNode(E, QStringLiteral("Extensions")); !n.isNull())
        static_cast<TClassData*>(GetData(P, true))->Extensions = n.text();
}

void TDeploymentClass::Read(const QDomElement& Element)
{
    TDeploymentItem::Read(Element);
    // The class is identified by the Name attribute, which must be present. Both fields are set
    // directly, so they send no notification of their own; a missing Description leaves the old
    // value.
    FClassId = requiredText(Element, QStringLiteral("Name"));
    if (Element.hasAttribute(QStringLiteral("Description")))
        FDescription = Element.attribute(QStringLiteral("Description"));
}

void TDeploymentClass::WritePlatformData(QDomElement Target, TDeployData* Data, const QString& Key)
{
    TDeploymentItem::WritePlatformData(Target, Data, Key);
    // The dynamic_cast gives null for a record of another type, and then only the base values are
    // written.
    if (const auto* d = dynamic_cast<TClassData*>(Data); d && !d->Extensions.isEmpty())
        deployxml::setChildText(Target, QStringLiteral("Extensions"), d->Extensions);
}

void TDeploymentClass::Write(QDomElement Element)
{
    TDeploymentItem::Write(Element);
    Element.setAttribute(QStringLiteral("Name"), FClassId);
    if (!FDescription.isEmpty()) Element.setAttribute(QStringLiteral("Description"), FDescription);
}
