// The callbacks that turn the agent's messages into listener calls, and
// the readers of its flat JSON lists (RAClientProxy.h).
#include "RAClientProxy.h"

#include "RAUtils.h"
#include "remoteagentclient/RACipher.h"
#include "rezaveza/JsonText.h"
#include "rezaveza/Wire.h"

#include <QLocale>

namespace RAClientProxy {

using rezaveza::JsonScalar;
using rezaveza::jsonValueText;

namespace {

// The one-way encoding that challenge answers are made of.
QString ChallengeEncrypt(const QString& S) { return RACipher::Encrypt(S); }

// A callback answer: decimal text as a JSON string.
QJsonValue answer(int v) { return QJsonValue(QString::number(v)); }

// An index past the end reads as an empty string, so a message or list shorter than expected needs
// no bounds check at the call; a progress message of just [code] gives an empty text.
QString textAt(const QJsonArray& a, qsizetype i) { return i < a.size() ? jsonValueText(a.at(i)) : QString(); }

// Text that is not a number, or does not fit the type, reads as 0 with no error. Readers that must
// tell a bad number from a real 0 parse it themselves with an ok flag.
std::int64_t toInt64(const QString& s) { return s.trimmed().toLongLong(); }
std::int32_t toInt32(const QString& s) { return std::int32_t(s.trimmed().toInt()); }

// These overloads let the template TFileListReader::Take accept either a QString from the document
// or a JsonScalar from the raw text. ElementInt64 and ElementInt32 pass a QString back to toInt64
// and toInt32, which picks the QString overloads, so the two sets do not call each other
// endlessly.
QString textOf(const JsonScalar& e) { return e.text(); }
QString textOf(const QString& s) { return s; }
std::int64_t toInt64(const JsonScalar& e) { return ElementInt64(e); }
std::int32_t toInt32(const JsonScalar& e) { return ElementInt32(e); }

// A ListFiles answer taken element by element (from the document or from
// the text): the folder, then one record per whole group of fields.
class TFileListReader {
public:
    TFileListReader(bool IncludesTimeStamp, qsizetype Count) : FPer(IncludesTimeStamp ? 5 : 2)
    {
        // Count includes the folder element: 11 elements with time stamps give 1 + 10 / 5 = 3
        // records, the folder and two entries.
        if (Count > 0) FOut.reserve(1 + (Count - 1) / FPer);
    }
    template <class E>
    void Take(const E& e)
    {
        // An empty FOut is what marks the first element. Reserving space does not change that, and
        // once the folder is in, the branch is not taken again.
        if (FOut.isEmpty()) {
            TRAFileInfo dir;
            dir.Name = textOf(e);
            FOut.append(std::move(dir));
            return;
        }
        // The switch sees the old FField; afterwards it holds how many fields of the current
        // record have been taken. Without time stamps FPer is 2, so cases 2 to 4 are not reached.
        switch (FField++) {
        case 0: FEntry.Name = textOf(e); break;
        case 1: FEntry.Attr = toInt32(e); break;
        case 2: FDate = toInt32(e); break;
        // The date and time arrive as separate elements but are converted together, so the date
        // waits in FDate until the time is here.
        case 3: FEntry.Date = RAUtils::TSDateTimeToTDateTime(FDate, toInt32(e)); break;
        case 4: FEntry.Size = toInt64(e); break;
        }
        // A record is added only when its last field is in. With FPer 5, a list of 8 elements
        // gives the folder and one entry; the two leftover fields stay in FEntry and are dropped.
        // The exchange resets FEntry so that no field carries over into the next record.
        if (FField == FPer) {
            FOut.append(std::exchange(FEntry, TRAFileInfo()));
            FField = 0;
        }
    }
    // Moves the records out, so it is the last call on a reader.
    TRAFileInfoArray Result() { return std::move(FOut); }

private:
    qsizetype FPer;
    qsizetype FField = 0;
    std::int32_t FDate = 0;
    TRAFileInfo FEntry;
    TRAFileInfoArray FOut;
};

} // namespace

// ---- callbacks -----------------------------------------------------------------

TAuthenticationCallBack::TAuthenticationCallBack(const QString& Name, const QString& Address)
    : FName(Name), FAddress(Address)
{}

// The first call answers with H, later ones with an encoding that also covers H and the address. H
// is worked out afresh from the challenge of the current call, not kept from the first. FFirstCall
// is never set back, so an object that has already answered once gives only the second form.
QJsonValue TAuthenticationCallBack::Execute(const QJsonValue& Arg)
{
    const QString C = jsonValueText(Arg);
    const QString H = ChallengeEncrypt(C + FName + C);
    if (FFirstCall) {
        FFirstCall = false;
        return QJsonValue(H);
    }
    return QJsonValue(ChallengeEncrypt(C + H + C + FAddress));
}

TPutFileListenerCallBack::TPutFileListenerCallBack(const IPtr<IFileListener>& Listener, const QString& HostName,
                                                   std::int64_t Size, const QString& Name, const QString& Dir)
    : FDir(Dir), FName(Name), FSize(Size), FHostName(HostName), FListener(Listener)
{}

QJsonValue TPutFileListenerCallBack::Execute(const QJsonValue& Arg)
{
    const QString text = jsonValueText(Arg);
    if (!FFolderKnown) {
        // The first message names the destination folder on the agent host.
        FFolderKnown = true;
        FParent = text;
        // The folder is added to FHostName for good, so the later BytesCopied calls report the
        // same place as PreCopy: host "mac" and folder "/tmp/x" become "mac:/tmp/x".
        FHostName = FHostName + QLatin1Char(':') + FParent;
        if (FListener) FListener->PreCopy(FHostName, FDir, FName, FSize);
        return answer(1);
    }
    bool ok = false;
    const std::int64_t copied = text.toLongLong(&ok);
    // Checked before the listener is looked at, so a malformed count throws even when nobody
    // listens.
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (!FListener) return answer(1);
    // The listener's own result goes back to the agent as the answer.
    return answer(FListener->BytesCopied(FHostName, FDir, FName, copied, FSize, nullptr));
}

TRemoveFileListenerCallBack::TRemoveFileListenerCallBack(const IPtr<IFileListener>& Listener,
                                                         const IPtr<IFileIteration>& Filter)
    : FListener(Listener), FFIlter(Filter)
{}

QJsonValue TRemoveFileListenerCallBack::Execute(const QJsonValue& Arg)
{
    if (!Arg.isArray()) throw Exception(QStringLiteral("Invalid removal message: %1").arg(jsonValueText(Arg)));
    const QJsonArray a = Arg.toArray();
    // Compared as text without regard to case. Anything other than "true", a missing element
    // included, makes the message a deletion notice.
    const bool query = textAt(a, 0).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (query) {
        if (!FFIlter) return answer(4);
        // Accept may write to flags, but only its return value is sent back.
        std::int32_t flags = 0;
        const bool isDir = textAt(a, 3).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return answer(FFIlter->Accept(textAt(a, 1), textAt(a, 2), isDir, flags));
    }
    if (!FListener) return answer(4);
    FListener->Deleted(textAt(a, 1), textAt(a, 2));
    return answer(1);
}

TProgressListenerCallBack::TProgressListenerCallBack(const IPtr<IProgressListener>& Listener) : FListener(Listener) {}

QJsonValue TProgressListenerCallBack::Execute(const QJsonValue& Arg)
{
    // A bare value is treated as a one-element array: 5 is handled like [5], a code with an empty
    // message.
    const QJsonArray a = Arg.isArray() ? Arg.toArray() : QJsonArray{Arg};
    bool ok = false;
    const int code = textAt(a, 0).toInt(&ok);
    if (!ok) throw Exception(QStringLiteral("Invalid progress message: %1").arg(jsonValueText(Arg)));
    if (!FListener) return answer(1);
    switch (code) {
    case PROGRESS_LISTENER_ABORT: return answer(FListener->Abort() ? 2 : 1);
    case PROGRESS_LISTENER_COMPLETED: FListener->Completed(); return answer(1);
    default: FListener->Changed(IProgressListenerControl(code), textAt(a, 1)); return answer(1);
    }
}

// ---- flat JSON lists -------------------------------------------------------------

bool IsPlainAscii(const JsonScalar& Element)
{
    if (!Element.isString || Element.hasEscapes) return false;
    // Where char is signed, a byte such as 0xC3 is negative and would pass as ASCII without the
    // cast.
    for (char c : Element.raw)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::int64_t ElementInt64(const JsonScalar& Element)
{
    // A plain string is parsed from its bytes without building a QString. Bare JSON numbers are
    // not strings, so they take the other way, through their text.
    return IsPlainAscii(Element) ? Element.raw.trimmed().toLongLong() : toInt64(Element.text());
}

std::int32_t ElementInt32(const JsonScalar& Element)
{
    return IsPlainAscii(Element) ? std::int32_t(Element.raw.trimmed().toInt()) : toInt32(Element.text());
}

TRAFileInfoArray ReadFileList(const TJSONList& List, bool IncludesTimeStamp)
{
    if (!List.isArray()) return {};
    const QJsonArray a = List.toArray();
    TFileListReader reader(IncludesTimeStamp, a.size());
    for (qsizetype i = 0; i < a.size(); ++i) reader.Take(textAt(a, i));
    return reader.Result();
}

TRAFileInfoArray ReadFileList(const TJSONListText& List, bool IncludesTimeStamp)
{
    // The list is walked twice: once to count, which lets the reader reserve its space, and once
    // to read.
    const qsizetype count = rezaveza::flatJsonArrayCount(List);
    // Not a flat list (no list, or one holding arrays): as the document reads it.
    if (count < 0) return ReadFileList(rezaveza::decodeJson(List), IncludesTimeStamp);
    TFileListReader reader(IncludesTimeStamp, count);
    rezaveza::forEachFlatJsonElement(List, [&](const JsonScalar& e) { reader.Take(e); });
    return reader.Result();
}

QString ReadFileListEx(const TJSONList& List, QList<TRAListedFile>& Entries)
{
    // Cleared before the checks, so entries of an earlier call do not survive an answer without a
    // list.
    Entries.clear();
    if (!List.isArray()) return QString();
    const QJsonArray a = List.toArray();
    if (a.isEmpty()) return QString();
    Entries.reserve((a.size() - 1) / 6);
    // Only whole groups are read. With 14 elements the entries start at 1 and 7; element 13 is
    // ignored.
    for (qsizetype i = 1; i + 6 <= a.size(); i += 6) {
        TRAListedFile f;
        f.Name = textAt(a, i);
        f.Attr = toInt32(textAt(a, i + 1));
        f.TSDate = toInt32(textAt(a, i + 2));
        f.TSTime = toInt32(textAt(a, i + 3));
        f.Size = toInt64(textAt(a, i + 4));
        f.NeedTranslation = textAt(a, i + 5) == QLatin1String("t");
        Entries.append(std::move(f));
    }
    return textAt(a, 0);
}

QList<QPair<QString, QString>> ReadEnvList(const TJSONList& List)
{
    QList<QPair<QString, QString>> out;
    if (!List.isArray()) return out;
    const QJsonArray a = List.toArray();
    out.reserve(a.size() / 2);
    // A last name without a value is dropped: 5 elements give 2 pairs.
    for (qsizetype i = 0; i + 2 <= a.size(); i += 2) out.append({textAt(a, i), textAt(a, i + 1)});
    return out;
}

void ReadEnvList(const TJSONListText& List, const std::function<void(QString& Name, QString& Value)>& Pair)
{
    if (rezaveza::flatJsonArrayCount(List) < 0) {
        for (auto& [name, value] : ReadEnvList(rezaveza::decodeJson(List))) Pair(name, value);
        return;
    }
    // A pair spans two calls of the lambda, so the name is kept out here between them. Pair may
    // change or move from it, since the next name is assigned before it is used again. A name left
    // over at the end is not handed on.
    QString name;
    bool haveName = false;
    rezaveza::forEachFlatJsonElement(List, [&](const JsonScalar& e) {
        if (!haveName) {
            name = e.text();
            haveName = true;
            return;
        }
        QString value = e.text();
        Pair(name, value);
        haveName = false;
    });
}

bool ReadXcodeSDKList(const TJSONList& List, TRAXcodeSDKInfoArray& SDKs)
{
    SDKs.clear();
    if (!List.isArray()) return false;
    const QJsonArray a = List.toArray();
    if (a.size() <= 2) return false;
    // The last two elements are the Xcode version and build, which are copied into each record.
    // With 16 elements n is 14: two SDKs of 7 fields, then the versions at 14 and 15. A list of 3
    // to 8 elements returns true with no SDKs.
    const qsizetype n = a.size() - 2;
    const QString xcodeVersion = textAt(a, n);
    const QString xcodeBuild = textAt(a, n + 1);
    for (qsizetype i = 0; i + 7 <= n; i += 7) {
        TRAXcodeSDKInfo s;
        s.Name = textAt(a, i);
        s.DisplayName = textAt(a, i + 1);
        s.Platform = XcodePlatform(toInt32(textAt(a, i + 2)));
        s.Path = textAt(a, i + 3);
        s.Version = textAt(a, i + 4);
        s.ProductVersion = textAt(a, i + 5);
        s.BuildVersion = textAt(a, i + 6);
        s.XcodeVersion = xcodeVersion;
        s.XcodeBuildVersion = xcodeBuild;
        SDKs.append(s);
    }
    return true;
}

bool ReadDeviceList(const TJSONList& List, TRADeviceInfoArray& Devices)
{
    Devices.clear();
    if (!List.isArray()) return false;
    const QJsonArray a = List.toArray();
    if (a.isEmpty()) return false;
    const QLocale locale; // the process's decimal separator
    // An incomplete group at the end is ignored, so a list of 1 to 9 elements returns true with no
    // devices.
    for (qsizetype i = 0; i + 10 <= a.size(); i += 10) {
        TRADeviceInfo d;
        d.Kind = DeviceType(toInt32(textAt(a, i)));
        d.Name = textAt(a, i + 1);
        d.Target = textAt(a, i + 2);
        d.Id = textAt(a, i + 3);
        d.Connected = textAt(a, i + 4) == QLatin1String("true");
        d.Online = textAt(a, i + 5) == QLatin1String("true");
        d.Height = toInt32(textAt(a, i + 6));
        d.Width = toInt32(textAt(a, i + 7));
        d.Density = toInt32(textAt(a, i + 8));
        bool ok = false;
        d.DiagonalSize = locale.toDouble(textAt(a, i + 9), &ok);
        if (!ok) d.DiagonalSize = 0;
        Devices.append(d);
    }
    return true;
}

// Records vary in length, so one index i runs through the list and each read advances it. A
// profile with 2 devices, 1 certificate and no keychain or extra values takes 5 + 3 + 2 + 1 + 1 +
// 1 = 13 elements. When a record is malformed the result is false, but Profiles still holds the
// complete ones before it.
bool ReadProvisionProfileList(const TJSONList& List, TRAProvisionProfileInfoArray& Profiles)
{
    Profiles.clear();
    if (!List.isArray()) return false;
    const QJsonArray a = List.toArray();
    if (a.isEmpty()) return false;
    qsizetype i = 0;
    // A counted run of strings; false when the list ends before it does.
    auto counted = [&](QStringList& into) {
        if (i >= a.size()) return false;
        bool ok = false;
        const qint64 n = textAt(a, i++).trimmed().toLongLong(&ok);
        // By now i is past the count, so a.size() - i is what remains: a count of 3 with 2
        // elements left fails before a string is added. Comparing with the remainder also avoids
        // the overflow that i + n could have with a huge n.
        if (!ok || n < 0 || n > a.size() - i) return false;
        for (qint64 k = 0; k < n; ++k) into.append(textAt(a, i++));
        return true;
    };
    while (i < a.size()) {
        if (a.size() - i < 5) return false;
        TRAProvisionProfileInfo p;
        p.Name = textAt(a, i++);
        p.Path = textAt(a, i++);
        p.TeamID = textAt(a, i++);
        p.TeamName = textAt(a, i++);
        p.UUID = textAt(a, i++);
        // The order matters here: each counted call moves i to the start of the next run.
        if (!counted(p.Devices) || !counted(p.Certificates)) return false;
        if (i >= a.size()) return false;
        p.Entitlements.AppIdentifier = textAt(a, i++);
        if (!counted(p.Entitlements.KeychainAccess) || !counted(p.Entitlements.ExtraKeyValues)) return false;
        Profiles.append(p);
    }
    return true;
}

} // namespace RAClientProxy
