// The SDK objects: change signalling, update brackets, the common view and
// the values of the macOS/iOS, Android and Windows 10 kinds (the Linux
// kind's derivation is in PlatformSDKLinux.cpp).
#include "toolkitregistry/PlatformSDK.h"

namespace PlatformSDKManager {

namespace {
// Answered by every SDK object with the object itself (not an interface).
constexpr TGUID kObjectIID = TGUID::parse("{5D0C3E51-7B7A-4C1B-9E56-2C1F0E9A4B10}");
} // namespace

// The common view: the base's methods only, so the optional accessors are
// inert whatever the kind; Assign reaches the object's class.
class TPlatformSDK::TCommonView final : public IOTAPlatformSDK {
public:
    // Keeps a plain pointer without taking a reference. The owner creates and deletes the view, so
    // a counted reference back would keep the owner alive for good.
    explicit TCommonView(TPlatformSDK* Owner) : o_(Owner) {}

    // Queries and reference counts go to the owner, so holding the view holds the whole SDK
    // object, and the view has no lifetime of its own.
    HResult QueryInterface(const TGUID& iid, void** obj) override { return o_->QueryAny(iid, obj); }
    std::int32_t _AddRef() override { return o_->AddRefObject(); }
    std::int32_t _Release() override { return o_->ReleaseObject(); }

    QString GetName() override { return o_->FName; }
    QString GetDisplayName() override { return o_->FDisplayName; }
    QString GetVersion() override { return o_->FVersion; }
    QString GetPlatformName() override { return o_->FPlatformName; }
    QString GetSystemRoot() override { return o_->FSystemRoot; }
    bool GetIsDefault() override { return o_->FIsDefault; }
    // The class name in front of the call switches off virtual dispatch. For a macOS SDK this
    // yields the base's empty string even if the object has a build version; the real value is
    // reached through the kind's own interface.
    QString GetBuildVersion() override { return o_->TPlatformSDK::GetBuildVersion(); }
    QString GetXCodeBuildVersion() override { return o_->TPlatformSDK::GetXCodeBuildVersion(); }
    QString GetFrameworkRoot() override { return o_->TPlatformSDK::GetFrameworkRoot(); }
    TOTARemoteProfilePathArray GetPaths() override { return o_->TPlatformSDK::GetPaths(); }
    QString GetRemotePath() override { return o_->TPlatformSDK::GetRemotePath(); }
    // The setters also name the base class, so an override in a kind is not run. The base versions
    // still signal changes through SetField.
    void SetName(const QString& Value) override { o_->TPlatformSDK::SetName(Value); }
    void SetDisplayName(const QString& Value) override { o_->TPlatformSDK::SetDisplayName(Value); }
    void SetVersion(const QString& Value) override { o_->TPlatformSDK::SetVersion(Value); }
    void SetPlatformName(const QString& Value) override { o_->TPlatformSDK::SetPlatformName(Value); }
    void SetSystemRoot(const QString& Value) override { o_->TPlatformSDK::SetSystemRoot(Value); }
    void SetIsDefault(bool Value) override { o_->TPlatformSDK::SetIsDefault(Value); }
    void SetBuildVersion(const QString& Value) override { o_->TPlatformSDK::SetBuildVersion(Value); }
    void SetXCodeBuildVersion(const QString& Value) override { o_->TPlatformSDK::SetXCodeBuildVersion(Value); }
    void SetFrameworkRoot(const QString& Value) override { o_->TPlatformSDK::SetFrameworkRoot(Value); }
    void SetPaths(const TOTARemoteProfilePathArray& Value) override { o_->TPlatformSDK::SetPaths(Value); }
    void SetRemotePath(const QString& Value) override { o_->TPlatformSDK::SetRemotePath(Value); }
    void BeginUpdate() override { o_->TPlatformSDK::BeginUpdate(); }
    void EndUpdate() override { o_->TPlatformSDK::EndUpdate(); }
    void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) override { o_->Assign(PlatformSDK); }

private:
    TPlatformSDK* o_;
};

TPlatformSDK::TPlatformSDK(TSDKChangedEvent OnChanged) : FView(new TCommonView(this)), FOnChanged(std::move(OnChanged))
{}

// The view is not reference counted separately, so it is deleted here and nowhere else.
TPlatformSDK::~TPlatformSDK() { delete FView; }

IPtr<IOTAPlatformSDK> TPlatformSDK::CommonView() { return IPtr<IOTAPlatformSDK>(FView); }

// Turns an interface pointer back into the object behind it, or null if the object does not answer
// the private id. The result is borrowed: it stays valid only while the caller holds a reference
// of its own.
TPlatformSDK* TPlatformSDK::FromInterface(IInterface* Intf)
{
    void* out = nullptr;
    if (!Intf || Intf->QueryInterface(kObjectIID, &out) != S_OK || !out) return nullptr;
    // The cast is right only because QueryAny stores a TPlatformSDK pointer for this id; both ends
    // must keep the same type.
    auto* sdk = static_cast<TPlatformSDK*>(out);
    sdk->ReleaseObject(); // the caller's reference keeps it alive
    return sdk;
}

// The common ids lead to the one view, the private id to the object itself, and other ids are
// passed to QueryKind, where a kind can answer for its own interface. A reference is added on
// success, as COM callers expect.
HResult TPlatformSDK::QueryAny(const TGUID& iid, void** obj)
{
    if (iid == IOTAPlatformSDK::IID || iid == IOTAPlatformSDK180::IID || iid == IInterface::IID) {
        *obj = static_cast<IOTAPlatformSDK*>(FView);
        AddRefObject();
        return S_OK;
    }
    if (iid == kObjectIID) {
        *obj = this;
        AddRefObject();
        return S_OK;
    }
    return QueryKind(iid, obj);
}

// The base knows no further interfaces. The out pointer is cleared so a caller cannot pick up a
// stale value.
HResult TPlatformSDK::QueryKind(const TGUID&, void** obj)
{
    *obj = nullptr;
    return E_NOINTERFACE;
}

// ---- change signalling ----------------------------------------------------------------

void TPlatformSDK::Changed()
{
    // Inside an update bracket this mark is all that happens; EndUpdate sends the signal later.
    FChanged = true;
    if (FUpdateCount != 0) return;
    // Cleared before the callback, so a BeginUpdate and EndUpdate pair inside it does not report
    // the same change a second time.
    FChanged = false;
    if (FOnChanged) FOnChanged(this);
}

void TPlatformSDK::BeginUpdate() { ++FUpdateCount; }

// Only the outermost EndUpdate signals. After two BeginUpdate calls and any number of changes, the
// first EndUpdate sees 2 and stays quiet, and the second sees 1 and fires once. An extra call at 0
// does nothing.
void TPlatformSDK::EndUpdate()
{
    const int before = FUpdateCount;
    // Must come before Changed, which sends nothing while the count is above zero.
    if (FUpdateCount > 0) --FUpdateCount;
    if (before == 1 && FChanged) Changed();
}

// Equal values raise no signal. Inside a bracket the callback runs at EndUpdate and so sees the
// new value.
void TPlatformSDK::SetField(QString& Field, const QString& Value)
{
    if (Field == Value) return;
    Changed(); // the callback still sees the old value outside a bracket
    Field = Value;
}

void TPlatformSDK::SetName(const QString& Value) { SetField(FName, Value); }
void TPlatformSDK::SetDisplayName(const QString& Value) { SetField(FDisplayName, Value); }
void TPlatformSDK::SetVersion(const QString& Value) { SetField(FVersion, Value); }
void TPlatformSDK::SetPlatformName(const QString& Value) { SetField(FPlatformName, Value); }
void TPlatformSDK::SetSystemRoot(const QString& Value) { SetField(FSystemRoot, Value); }

void TPlatformSDK::SetIsDefault(bool Value)
{
    if (FIsDefault == Value) return;
    // Signals before storing, in the same order as SetField.
    Changed();
    FIsDefault = Value;
}

// The base has no storage for these values, so the getters answer empty and the matching setters
// below drop what they get. Kinds that have them supply their own versions.
QString TPlatformSDK::GetBuildVersion() { return {}; }
QString TPlatformSDK::GetXCodeBuildVersion() { return {}; }
QString TPlatformSDK::GetFrameworkRoot() { return {}; }
TOTARemoteProfilePathArray TPlatformSDK::GetPaths() { return {}; }
QString TPlatformSDK::GetRemotePath() { return {}; }
void TPlatformSDK::SetBuildVersion(const QString&) {}
void TPlatformSDK::SetXCodeBuildVersion(const QString&) {}
void TPlatformSDK::SetFrameworkRoot(const QString&) {}
void TPlatformSDK::SetPaths(const TOTARemoteProfilePathArray&) {}
void TPlatformSDK::SetRemotePath(const QString&) {}

// Copies the six common fields through the base setters, so only fields that differ signal.
// Outside a bracket that can mean up to six callbacks; a caller who wants one puts BeginUpdate and
// EndUpdate around the call. A null source changes nothing.
void TPlatformSDK::Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK)
{
    if (!PlatformSDK) return;
    TPlatformSDK::SetName(PlatformSDK->GetName());
    TPlatformSDK::SetDisplayName(PlatformSDK->GetDisplayName());
    TPlatformSDK::SetSystemRoot(PlatformSDK->GetSystemRoot());
    TPlatformSDK::SetVersion(PlatformSDK->GetVersion());
    TPlatformSDK::SetPlatformName(PlatformSDK->GetPlatformName());
    TPlatformSDK::SetIsDefault(PlatformSDK->GetIsDefault());
}

// One SDK object can be reached through different pointers, the common view and a kind's
// interface, so unequal pointers prove nothing. The objects behind them are compared instead. Two
// pointers to foreign objects count as the same only if they are identical.
bool SameSDK(IInterface* A, IInterface* B)
{
    if (A == B) return true;
    if (!A || !B) return false;
    TPlatformSDK* a = TPlatformSDK::FromInterface(A);
    return a && a == TPlatformSDK::FromInterface(B);
}

// ---- macOS / iOS --------------------------------------------------------------------------

TPlatformSDKOSX::TPlatformSDKOSX(TSDKChangedEvent OnChanged) : TPlatformSDKKind(std::move(OnChanged)) {}
TPlatformSDKOSX::~TPlatformSDKOSX() = default;

// Stores the list and derives the framework root from it. An equal list with data of its own still
// counts as a change, because only shared data is recognised.
void TPlatformSDKOSX::SetPaths(const TOTARemoteProfilePathArray& Value)
{
    // The very list already stored (shared data) changes nothing.
    if (!Value.isEmpty() && Value.isSharedWith(FPaths)) return;
    Changed();
    FPaths = Value;
    QString root = TPlatformSDK::GetSystemRoot();
    while (root.endsWith(QLatin1Char('\\')) || root.endsWith(QLatin1Char('/'))) root.chop(1);
    QString text;
    for (const TOTARemoteProfilePathItem& item : FPaths) {
        if (item.PathType != rpptFramework) continue;
        QString p = item.Path;
        p.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // A framework path that is listed twice is added once.
        if (!text.contains(p)) text += root + p + QLatin1Char(';');
    }
    // A list without framework items leaves the present framework root alone.
    if (!text.isEmpty()) SetFrameworkRoot(text);
}

// A source of another kind supplies only the common fields.
void TPlatformSDKOSX::Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK)
{
    // Comes first because SetPaths below builds on the system root copied here.
    TPlatformSDK::Assign(PlatformSDK);
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) {
        SetBuildVersion(osx->GetBuildVersion());
        SetXCodeBuildVersion(osx->GetXCodeBuildVersion());
        SetPaths(osx->GetPaths());
        // Must follow SetPaths, which may have just derived a root of its own; the source's value
        // is the one to keep.
        SetFrameworkRoot(osx->GetFrameworkRoot());
        SetRemotePath(osx->GetRemotePath());
    }
}

// ---- Android ------------------------------------------------------------------------------

TPlatformSDKAndroid::TPlatformSDKAndroid(TSDKChangedEvent OnChanged) : TPlatformSDKKind(std::move(OnChanged)) {}
TPlatformSDKAndroid::~TPlatformSDKAndroid() = default;

// The common fields are copied from any source, the NDK, SDK and JDK settings only from one that
// offers the Android interface.
void TPlatformSDKAndroid::Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK)
{
    TPlatformSDK::Assign(PlatformSDK);
    const auto a = Supports<IOTAPlatformSDKAndroid>(PlatformSDK);
    if (!a) return;
    SetNDKBasePath(a->GetNDKBasePath());
    SetNDKArmLinuxAndroidFile(a->GetNDKArmLinuxAndroidFile());
    SetNDKArmLinuxAndroidStripFile(a->GetNDKArmLinuxAndroidStripFile());
    SetNDKApiPath(a->GetNDKApiPath());
    SetNDKGdbServerPath(a->GetNDKGdbServerPath());
    SetSDKZipAlignPath(a->GetSDKZipAlignPath());
    SetSDKAdbPath(a->GetSDKAdbPath());
    SetSDKAaptPath(a->GetSDKAaptPath());
    SetSDKApiLevel(a->GetSDKApiLevel());
    SetSDKAndroidPath(a->GetSDKAndroidPath());
    SetJDKPath(a->GetJDKPath());
    SetJDKJarsignerPath(a->GetJDKJarsignerPath());
    SetJDKKeyToolPath(a->GetJDKKeyToolPath());
    SetOrnithNDKLibraryPath(a->GetOrnithNDKLibraryPath());
    SetCorvaneNDKLibraryPath(a->GetCorvaneNDKLibraryPath());
    SetGnuSTLVersion(a->GetGnuSTLVersion());
}

// ---- Windows 10 ---------------------------------------------------------------------------

void TPlatformSDKWin10::Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK)
{
    TPlatformSDK::Assign(PlatformSDK);
    if (const auto w = Supports<IOTAPlatformSDKWin10>(PlatformSDK)) {
        // These five values are stored directly and not through setters, so they raise no signal
        // here; only differing common fields do, in the base Assign.
        FMakeAppx = w->GetMakeAppx();
        FMakeCert = w->GetMakeCert();
        FPvk2pfx = w->GetPvk2pfx();
        FSDKBasePath = w->GetSDKBasePath();
        FSignTool = w->GetSignTool();
    }
}

} // namespace PlatformSDKManager
