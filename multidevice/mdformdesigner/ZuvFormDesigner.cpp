// The ZUV form designer's registration and its file hooks.
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvSprigs.h"

#include "MdFormDesignerLog.h"
#include "mdformdesigner/ZuvDesignPreviewBehavior.h"
#include "mdformdesigner/ZuvIDEActions.h"
#include "mdformdesigner/ZuvRootDesigner.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "loom/Controls.h"
#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/ObjectStream.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"
#include "zuv/ActionHooks.h"
#include "zuv/Controls.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace ZuvFormDesigner {

namespace {

// The process's registration: an in-process flag, nothing written where
// other processes look.
std::once_flag gRegistered;
// Counts calls of InitializeDesigner. Finalization leaves the count as it is, so it tells how
// often the designer was started, not whether it is running now.
std::atomic<int> gStarts{0};
// Set by InitializeDesigner and cleared by finalization, so Designer() gives null before the first
// start and after the unit has ended.
IPtr<IComponentDesigner> gDesigner;
// What the designer's start added to the host, each with its undoing.
kx::RegistrationList gStart;

// The text of a component without a caption.
const char kNoCaption[] = "<%s without caption>";

// A record with a name and no maker function, unlike the one in FrameModuleClass. Its address
// serves as the class reference handed to the host.
const TDesignRecordClassInfo kZuvIDEActions{QStringLiteral("TZuvIDEActions"), {}};

// The structure-view node classes the designer registers.
const TDesignRecordClassInfo* const kSprigClasses[] = {&TControlSprig::Class,
                                                       &TControl3DSprig::Class,
                                                       &TZuvObjectSprig::Class,
                                                       &TCustomLayer3DSprig::Class,
                                                       &TFrameSprig::Class,
                                                       &TZuvControlRootSprig::Class,
                                                       &TCommonCustomFormRootSprig::Class,
                                                       &TDataModuleRootSprig::Class};

// Searches the component itself and then, depth first, what it owns. The match is on the exact
// class: an instance of a descendant of cls does not count.
bool ownsInstanceOf(TComponent* component, TPersistentClass cls, int depth = 0)
{
    // The depth bound ends the recursion on very deep ownership; what lies below it counts as not
    // found.
    if (!component || depth > 1000) return false;
    if (ClassOf(*component) == cls) return true;
    for (TComponent* owned : component->ComponentList())
        if (ownsInstanceOf(owned, cls, depth + 1)) return true;
    return false;
}

// A component name as the stream keeps it: empty, or an identifier
// (letters, digits and "_", not starting with a digit) of at most 255
// bytes in UTF-8.
bool validComponentName(const QString& name)
{
    // An unnamed component is allowed. Testing this first also keeps the at(0) below from reading
    // an empty string.
    if (name.isEmpty()) return true;
    // The limit is on encoded bytes, not characters: 127 letters "é" make 254 bytes and pass, 128
    // make 256 and are refused.
    if (name.toUtf8().size() > 255 || name.at(0).isDigit()) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

// Checks a component before those it owns and throws at the first bad name, so one bad name
// anywhere in the checked tree refuses the whole root.
void checkNames(TComponent* component, int depth = 0)
{
    if (depth > 1000) return;
    // The message quotes at most the first 64 characters of the name, which keeps it readable when
    // a damaged stream yields a huge one.
    if (!validComponentName(component->Name()))
        throw EReadError(QStringLiteral("'%1' is not a valid component name").arg(component->Name().left(64)));
    for (TComponent* owned : component->ComponentList()) checkNames(owned, depth + 1);
}

// Writes a type byte, the length in bytes as four bytes with the lowest first, then the text
// without a terminator. A text of 300 bytes gets the length bytes 2C 01 00 00.
void appendUtf8String(QByteArray& out, const QString& s)
{
    const QByteArray b = s.toUtf8();
    out += char(vaUTF8String);
    // The length is taken from the encoded bytes; the character count would be too small as soon
    // as the text leaves ASCII.
    const auto n = static_cast<quint32>(b.size());
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
    out += b;
}

} // namespace

// ---- TZuvFormDesigner -----------------------------------------------------------

TZuvFormDesigner::TZuvFormDesigner(const IPtr<IDesignEnvironment>& Environment)
    : TComponentDesigner(QStringLiteral("TZuvFormDesigner"), Environment)
{}

TZuvFormDesigner::~TZuvFormDesigner() = default;

// The module is ignored: each module gets the class group of the ZUV base object. RootClassGroup
// activates this group while a root is made.
TPersistentClass TZuvFormDesigner::GetActiveClassGroup(const IPtr<IInterface>&) { return Zuv::ZuvObjectClass(); }

// Walks from the named class up through its parents and reports the unit of each listed class it
// meets, nearest first. An unknown name gives a null class, so the loop does not run and nothing
// is reported.
void TZuvFormDesigner::GetUnitNames(const QString& ClassName, const std::function<void(const QString& Unit)>& AddUnit)
{
    // The unit that declares each class of the library a descendant builds on.
    static const QList<QPair<QByteArray, QString>> units{{"TZuvObject", QStringLiteral("ZUV.Types")},
                                                         {"TControl", QStringLiteral("ZUV.Controls")},
                                                         {"TShape", QStringLiteral("ZUV.Objects")},
                                                         {"TText", QStringLiteral("ZUV.Objects")},
                                                         {"TImage", QStringLiteral("ZUV.Objects")},
                                                         {"TLayout", QStringLiteral("ZUV.Layouts")},
                                                         {"TCommonCustomForm", QStringLiteral("ZUV.Forms")},
                                                         {"TFrame", QStringLiteral("ZUV.Forms")},
                                                         {"TAnimation", QStringLiteral("ZUV.Ani")},
                                                         {"TStyleBook", QStringLiteral("ZUV.Controls")},
                                                         {"TTimer", QStringLiteral("ZUV.Types")}};
    // Several listed classes share a unit, so a unit is reported once: a chain holding both TText
    // and TShape gives ZUV.Objects a single time.
    QStringList added;
    for (TPersistentClass c = Zuv::FindZuvClass(ClassName); c; c = c->Parent)
        for (const auto& [cls, unit] : units)
            if (c->ClassName == cls && !added.contains(unit)) {
                added << unit;
                AddUnit(unit);
            }
}

TPersistentClass TZuvFormDesigner::GetFirstInvalidDataModuleClass()
{
    // The class is looked up by name in the ZUV library on each call, so the answer depends on
    // what the library can find at that moment.
    return Zuv::FindZuvClass(QStringLiteral("TControl"));
}

// A class is a valid base when looking up its name in the class group of TForm gives back that
// very class. A class of the same name from another framework is a different pointer and is
// refused.
bool TZuvFormDesigner::ValidBaseClass(TPersistentClass ComponentClass)
{
    if (!ComponentClass) return false;
    // GetClass depends on the active group, so the form's group is active just for the lookup and
    // the caller's group is put back before the result is compared.
    const TPersistentClass previous = ActivateClassGroup(ClassGroupOf(Zuv::FindZuvClass(QStringLiteral("TForm"))));
    const TPersistentClass found = GetClass(QString::fromUtf8(ComponentClass->ClassName));
    ActivateClassGroup(previous);
    return found == ComponentClass;
}

// The file system name is not used here or in the other file hooks; they work on local files
// directly. The caller gets an open file that it owns, or an exception, but not a null pointer.
std::unique_ptr<QFile> TZuvFormDesigner::FileSystemFileOpen(const QString&, const QString& FileName, int Mode)
{
    auto f = std::make_unique<QFile>(FileName);
    // Only the low 16 bits carry the mode. Creation is tested as a whole value before the access
    // bits are looked at, since it is not one of the access kinds.
    const int mode = Mode & 0xFFFF;
    if (mode == fmCreate) {
        // Creating empties a file that is already there.
        if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, f->errorString()));
        return f;
    }
    // The lowest two bits choose the access, and whatever is neither write nor read-write opens
    // for reading. Sharing flags in the higher bits have no effect.
    QIODevice::OpenMode open = QIODevice::ReadOnly;
    // ExistingOnly makes opening a missing file fail; without it Qt would create the file in the
    // writing modes.
    if ((mode & 3) == fmOpenWrite) open = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == fmOpenReadWrite) open = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    // A directory is reported as an open failure before an open is tried.
    if (QFileInfo(FileName).isDir() || !f->open(open))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f->errorString()));
    return f;
}

int TZuvFormDesigner::FileSystemFileAge(const QString&, const QString& FileName) { return FileAge(FileName); }

bool TZuvFormDesigner::FileSystemFileExists(const QString&, const QString& FileName)
{
    // Because links are followed, a link whose target is gone counts as not existing, and a link
    // to a directory is not a file.
    const QFileInfo fi(FileName); // follows links
    return fi.exists() && !fi.isDir();
}

bool TZuvFormDesigner::FileSystemRenameFile(const QString&, const QString& OldFileName, const QString& NewFileName)
{
    // Qt does not overwrite here: when NewFileName already exists the result is false and both
    // files stay, so a caller that means to replace a file must remove it first.
    return QFile::rename(OldFileName, NewFileName);
}

QString TZuvFormDesigner::FileSystemGetTempFileName(const QString&, const QString& FileName)
{
    // The temporary file lies beside the original, with only the extension changed: "Unit1.zuv"
    // gives "Unit1.$$$".
    return ChangeFileExt(FileName, QStringLiteral(".$$$"));
}

QString TZuvFormDesigner::FileSystemGetBackupName(const QString&, const QString& FileName)
{
    // Backup naming is the environment's decision, so this designer keeps no rule of its own.
    return GetEnvironment()->GetBackupName(FileName);
}

bool TZuvFormDesigner::FileSystemIsReadOnly(const QString&, const QString& FileName)
{
    const QFileInfo fi(FileName);
    // A file that does not exist is not read-only.
    return fi.exists() && !fi.isWritable();
}

// The result of the removal is dropped, so a file that is missing or cannot be deleted passes
// silently.
void TZuvFormDesigner::FileSystemDeleteFile(const QString&, const QString& FileName) { QFile::remove(FileName); }

void TZuvFormDesigner::FileSystemSetDate(const QString&, QIODevice* FileStream, int Age)
{
    // The date is set through the file's name, so a stream that is not a named file, such as a
    // memory buffer, is left alone.
    auto* file = dynamic_cast<QFile*>(FileStream);
    if (!file || file->fileName().isEmpty()) return;
    // What is still buffered would change the date again when written.
    file->flush();
    try {
        FileSetDate(file->fileName(), FileDateToDateTime(Age));
    } catch (const EConvertError&) {
        // An age that is no date leaves the file's date as it is.
    }
}

namespace {
// The module's class group active while a root is made.
struct RootClassGroup {
    // Remembers the group that was active, so that a nested use hands back the outer group.
    RootClassGroup(TZuvFormDesigner& designer, const IPtr<IInterface>& module)
        : previous(ActivateClassGroup(designer.GetActiveClassGroup(module)))
    {}
    // Runs on exceptions too, so a root that fails to open does not leave the ZUV group active for
    // the rest of the process.
    ~RootClassGroup() { ActivateClassGroup(previous); }
    TPersistentClass previous;
};

// The form file of a module's file: the file itself when it is a form file
// (".zuv"), else the file of the same name with that extension.
QString zuvFormFileOf(const QString& FileName, const QString& Extension)
{
    // The suffix is compared without its dot, so Extension must come without one too. Case does
    // not matter, and a form file's name is returned unchanged.
    const QFileInfo info(FileName);
    if (info.suffix().compare(Extension, Qt::CaseInsensitive) == 0) return FileName;
    // Only the last extension is replaced and the directory is kept: with the extension "zuv",
    // "dir/Main.Phone.cpp" gives "dir/Main.Phone.zuv".
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + Extension);
}
} // namespace

// Makes the root for a module's file. For an existing form the file's bytes go along as a stream;
// in other cases the root designer gets no stream and works from the names.
IPtr<IRoot> TZuvFormDesigner::CreateRoot(const IPtr<IInterface>& AModule, const QString& AFileName, bool Existing,
                                         const QString& ARootName, const QString& AAncestor, const QString& AFileSystem,
                                         const IPtr<IRoot>& ARoot, const QString& AViewName)
{
    // Must stand before the root designer is made, and lives to the end of the method, so the
    // construction below runs with the module's class group active.
    RootClassGroup group(*this, AModule);
    // An existing form opens with what its file holds, read now: an
    // unreadable file is the caller's error, not an empty form.
    std::optional<TDatedStream> stream;
    if (Existing && !AFileName.isEmpty()) {
        const QString formFile = zuvFormFileOf(AFileName, GetExtension());
        // A missing form file is not an error: the stream stays empty and the root designer is
        // still told that the module exists. Only a file that is there and cannot be read throws.
        if (QFileInfo::exists(formFile)) {
            QByteArray bytes;
            QString error;
            if (!kx::readFileBytes(formFile, &bytes, &error))
                throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(formFile, error));
            // The age of the form file travels with its bytes, so the two describe the same file
            // rather than the module's source file.
            stream = TDatedStream{bytes, FileAge(formFile)};
        }
    }
    return IPtr<IRoot>(new ZuvRootDesigner::TZuvRootDesigner(IPtr<IComponentDesigner>(this), AModule, AFileName,
                                                             Existing, stream, std::nullopt, ARootName, AAncestor,
                                                             AFileSystem, ARoot, AViewName));
}

// Opens a root from bytes the caller already has. The root counts as not existing on disk, and the
// root and ancestor names are left empty; no file is read here.
IPtr<IRoot> TZuvFormDesigner::CreateFromStream(const IPtr<IInterface>& AModule, const QString& AFileName,
                                               const QString& AFileSystem, const TDatedStream& Stream,
                                               const IPtr<IRoot>& ARoot, const QString& AViewName)
{
    RootClassGroup group(*this, AModule);
    return IPtr<IRoot>(new ZuvRootDesigner::TZuvRootDesigner(IPtr<IComponentDesigner>(this), AModule, AFileName, false,
                                                             Stream, std::nullopt, QString(), QString(), AFileSystem,
                                                             ARoot, AViewName));
}

// Makes a root as a module creator describes it. If the creator supplies a form file, its source
// becomes the stream; if it returns none, the form name and ancestor name go to the root designer
// instead.
IPtr<IRoot> TZuvFormDesigner::CreateNewRoot(const IPtr<IInterface>& AModule, const QString& AFileName,
                                            const IPtr<IInterface>& Creator, const IPtr<IRoot>& ARoot,
                                            const QString& AViewName)
{
    RootClassGroup group(*this, AModule);
    IPtr<IOTAModuleCreatorFiles> creator = Supports<IOTAModuleCreatorFiles>(Creator);
    // A creator without the form-file interface cannot answer the questions below, so it is
    // refused before anything is made.
    if (!creator) throw EDesignerError(QStringLiteral("The creator makes no forms"));
    const QString formName = creator->GetFormName();
    const QString ancestor = creator->GetAncestorName();
    const IPtr<IComponentDesigner> self(this);
    if (IPtr<IOTAFile> file = creator->NewFormFile(formName, ancestor)) {
        // The age of -1 is a placeholder, replaced below by the file's own age or the
        // environment's.
        TDatedStream root{file->GetSource().toUtf8(), -1};
        std::optional<TDatedStream> design;
        // The design file is optional twice over: the creator may not support it, or may return
        // none for this form. Either way the design stream stays empty. When present it keeps the
        // age -1.
        if (IPtr<IOTACreatorDesignFile> second = Supports<IOTACreatorDesignFile>(Creator))
            if (IPtr<IOTAFile> designFile = second->NewDesignFile(formName, ancestor))
                design = TDatedStream{designFile->GetSource().toUtf8(), -1};
        IPtr<IOTAFileAge> aged = Supports<IOTAFileAge>(file);
        // A file that can tell its age is believed; otherwise the environment supplies one.
        root.Age = aged ? aged->GetAge() : GetEnvironment()->GetFileAge();
        // The creator's ancestor is what a root of the unit's own class is
        // made as when the unit does not say.
        return IPtr<IRoot>(new ZuvRootDesigner::TZuvRootDesigner(self, AModule, AFileName, creator->GetExisting(), root,
                                                                 design, QString(), ancestor, QString(), ARoot,
                                                                 AViewName));
    }
    return IPtr<IRoot>(new ZuvRootDesigner::TZuvRootDesigner(self, AModule, AFileName, creator->GetExisting(),
                                                             std::nullopt, std::nullopt, formName, ancestor, QString(),
                                                             ARoot, AViewName));
}

// ---- TTopLevelsHandler ----------------------------------------------------------

TComponent* TTopLevelsHandler::ComponentFromHandle(QObject* Window)
{
    // The cast gives null for an object that is not a widget, and that null is what the lookup
    // receives.
    return ControlOfWidget(qobject_cast<QWidget*>(Window));
}

bool TTopLevelsHandler::Activate(TComponent* Component)
{
    // True means the component is a ZUV object, not that something moved: a non-visual object is
    // accepted too, but only a control is brought to the front.
    auto* object = dynamic_cast<TZuvObject*>(Component);
    if (!object) return false;
    if (auto* control = dynamic_cast<Zuv::TControl*>(object)) control->BringToFront();
    return true;
}

QString TTopLevelsHandler::GetCaptionOf(TComponent* Component)
{
    // A component that is not a text control gives an empty string, which differs from a text
    // control without text.
    auto* text = dynamic_cast<Zuv::TTextControl*>(Component);
    if (!text) return {};
    // Text of blanks alone counts as no caption, while other text is returned with its blanks
    // untouched. A TButton with the text "  " gives "<TButton without caption>".
    if (!text->Text.trimmed().isEmpty()) return text->Text;
    const TPersistentClass cls = ClassOf(*text);
    return Format(QString::fromLatin1(kNoCaption), {cls ? QString::fromUtf8(cls->ClassName) : QString()});
}

bool TTopLevelsHandler::IsDesignerRoot(TComponent* Component)
{
    // Decided by class alone, so the component need not be open in a designer.
    return dynamic_cast<TCommonCustomForm*>(Component) != nullptr;
}

// ---- TFrameModule ---------------------------------------------------------------

QString TFrameModule::GetVerb(int Index) { return Index == 0 ? QStringLiteral("Add To &Palette") : QString(); }

// Tells whether the verb may go on. With no internal root, no root component or no module there is
// nothing to save and the answer is true; an unmodified module also passes, and a modified one
// passes only if saving it succeeds.
bool TFrameModule::EnsureUnnamed()
{
    if (!Supports<IInternalRoot>(Designer()) || !Root()) return true;
    IRoot* root = FindRoot(Root()->Name());
    IPtr<IDesignerModule> module = root ? Supports<IDesignerModule>(root->GetModule()) : IPtr<IDesignerModule>();
    if (!module) return true;
    return !module->IsModified() || module->Save();
}

// The index is ignored because the module has a single verb. A save that fails or is declined ends
// it here, before a palette template is made.
void TFrameModule::ExecuteVerb(int)
{
    if (!Root() || !EnsureUnnamed()) return;
    const TPersistentClass cls = ClassOf(*Root());
    if (!cls) return;
    RequestTemplate(FrameTemplateStream(QString::fromUtf8(cls->ClassName)));
}

// Throws when the component may not go into the frame, and returns normally when it may.
void TFrameModule::ValidateComponent(TComponent* Component)
{
    if (!Component) return;
    const TPersistentClass cls = ClassOf(*Component);
    const QString className = cls ? QString::fromUtf8(cls->ClassName) : QString();
    // A frame's content is inherited wherever the frame is used, so a component without the
    // inheritable style is refused.
    if (!(Component->ComponentStyle & csInheritable))
        throw Exception(Format(QStringLiteral("%s is marked as not supporting form inheritence and frames, and cannot "
                                              "be used in a frame"),
                               {className}));
    // The search covers the component and what it owns, so a frame hidden inside another component
    // is caught as well. Without this, a frame could contain itself without end.
    const TPersistentClass frameClass = Root() ? ClassOf(*Root()) : nullptr;
    if (frameClass && ownsInstanceOf(Component, frameClass))
        throw Exception(QStringLiteral("A frame cannot be inserted into itself"));
}

void TFrameModule::RequestTemplate(const QByteArray& Stream)
{
    const TPersistentClass cls = Root() ? ClassOf(*Root()) : nullptr;
    if (!cls) return;
    TPaletteTemplate t;
    t.ClassName = QString::fromUtf8(cls->ClassName);
    // The unit of a designed frame is its root's module; the name stands for it.
    t.UnitName = Root()->Name();
    t.Units = QStringList{t.UnitName};
    t.Stream = Stream;
    AddPaletteTemplate(t);
}

// Builds the smallest stream for one instance: the signature, the class name, the instance name,
// which is the class name with "1" added, and four closing null bytes. For "TMyFrame" that is 4 +
// 13 + 14 + 4 = 35 bytes.
QByteArray FrameTemplateStream(const QString& ClassName)
{
    QByteArray out("TPF0", 4);
    appendUtf8String(out, ClassName);
    appendUtf8String(out, ClassName + QLatin1Char('1'));
    out += QByteArray(4, char(vaNull));
    return out;
}

TCustomModuleClass FrameModuleClass()
{
    // Static, because the host is given its address: module classes are told apart by pointer, as
    // DesignedAsDataModule does, so each call must return the same record.
    static const TDesignRecordClassInfo record{QStringLiteral("TFrameModule"),
                                               [](TComponent* root, const IPtr<IDesigner>& designer) -> TCustomModule* {
                                                   return new TFrameModule(root, designer);
                                               }};
    return &record;
}

TDesignRecordClassInfo const* ZuvIDEActionsClass() { return &kZuvIDEActions; }

TSprigClass SprigRecord(const QString& Name)
{
    // Matches the exact name. An unlisted name gives null, which the caller has to expect.
    for (const TDesignRecordClassInfo* r : kSprigClasses)
        if (r->ClassName == Name) return r;
    return nullptr;
}

// ---- reading roots --------------------------------------------------------------

std::unique_ptr<TComponent> ReadZuvRoot(const QByteArray& Stream, const QStringList& Ancestors)
{
    // The classes must be registered before the stream is read, since it names them as text. The
    // guard below takes the registration back on each way out, including a failed read.
    Zuv::RegisterZuvClasses();
    struct Classes {
        ~Classes() { Zuv::UnregisterZuvClasses(); }
    } classes;
    // Declared after the guard, so it is destroyed first: the group is left before the classes are
    // unregistered.
    Zuv::TZuvClassGroupScope group;
    std::unique_ptr<TComponent> root = kx::readDesignRoot(Stream, Ancestors);
    // Two kinds of root are accepted: a ZUV object, or a component whose class is designed as a
    // data module. On refusal the unique_ptr frees the root just read.
    if (!dynamic_cast<TZuvObject*>(root.get()) && !DesignedAsDataModule(*root))
        throw EDesignerError(QStringLiteral("ZUV datamodules not supported"));
    // A root that could not be written back is not opened.
    checkNames(root.get());
    return root;
}

// The nearest class in the parent chain that has a custom module decides. If a parent has the data
// module record but a nearer class has another one, the answer is false.
bool DesignedAsDataModule(const TComponent& Root)
{
    for (TPersistentClass c = ClassOf(Root); c; c = c->Parent)
        if (TCustomModuleClass module = GetCustomModuleClass(c)) return module == &TDataModuleCustomModule;
    return false;
}

// Maps the host's answer to the reader's own numbers: 1 becomes 0, 42 becomes 2, and any other
// value, 0 included, becomes 1.
int FormReadErrorAnswer(int HostAnswer)
{
    switch (HostAnswer) {
    case 1: return 0;
    case 42: return 2;
    default: return 1;
    }
}

// ---- registration ---------------------------------------------------------------

void RegisterDesigner()
{
    // Later calls do nothing, from whichever thread they come, and finalization does not reset the
    // flag. This only hands the start function to the host, which supplies the environment when it
    // calls it.
    std::call_once(gRegistered, [] { RegisterInitializeDesigner(InitializeDesigner); });
}

// Makes the designer and adds its parts to the host, collecting an undo for each in gStart. The
// ZUV classes must be registered before steps 6 and 7, which look them up by name.
void InitializeDesigner(const IPtr<IDesignEnvironment>& Environment)
{
    ++gStarts;
    // What the start registers belongs to this package, whichever package
    // asked for it first; the unit's finalization takes it away.
    kx::PackageScope scope(QStringLiteral("mdformdesigner"));
    // 1-3: the designer, the top-levels handler, the unit's designer.
    IPtr<IComponentDesigner> designer(new TZuvFormDesigner(Environment));
    gStart << kx::addTopLevelsHandler(IPtr<ITopLevelsHandler>(new TTopLevelsHandler));
    gDesigner = designer;
    // 4: the host's designer list.
    gStart << kx::addDesigner(designer);
    // 5: the ZUV classes and their group.  The group is active while the
    // designer reads and makes its roots; the process's other readers
    // keep the group they had.
    Zuv::RegisterZuvClasses();
    // Pairs the registration just above with its undoing, so resetting gStart takes the classes
    // away again.
    gStart << kx::RegistrationHandle([] { Zuv::UnregisterZuvClasses(); });
    const auto zuvClass = [](const char* name) { return Zuv::FindZuvClass(QString::fromLatin1(name)); };
    // 6: custom modules.
    gStart << kx::addCustomModule(zuvClass("TForm"), PlainCustomModuleClass())
           << kx::addCustomModule(zuvClass("TForm3D"), PlainCustomModuleClass())
           << kx::addCustomModule(zuvClass("TFrame"), FrameModuleClass());
    // 7: structure-view nodes (classes the library does not have yet are
    // passed over).
    const std::pair<const char*, const char*> sprigs[] = {{"TControl", "TControlSprig"},
                                                          {"TControl3D", "TControl3DSprig"},
                                                          {"TZuvObject", "TZuvObjectSprig"},
                                                          {"TCustomLayer3D", "TCustomLayer3DSprig"},
                                                          {"TFrame", "TFrameSprig"}};
    // Each pair ties a component class to the record of its node class; a class the lookup does
    // not find is skipped.
    for (const auto& [cls, sprig] : sprigs)
        if (TPersistentClass c = zuvClass(cls)) gStart << kx::addSprigType(c, SprigRecord(QString::fromLatin1(sprig)));
    const std::pair<const char*, const char*> roots[] = {{"TControl", "TZuvControlRootSprig"},
                                                         {"TCommonCustomForm", "TCommonCustomFormRootSprig"},
                                                         {"TDataModule", "TDataModuleRootSprig"}};
    for (const auto& [cls, sprig] : roots)
        if (TPersistentClass c = zuvClass(cls))
            gStart << kx::addRootSprigType(c, SprigRecord(QString::fromLatin1(sprig)));
    // 8: the library's action hooks go to the host's action editor.
    Zuv::RegisterActionsProc() = [](const QString& category, const QList<TPersistentClass>& classes, TPersistentClass) {
        RegActions(category, classes);
    };
    Zuv::UnRegisterActionsProc() = [](const QList<TPersistentClass>& classes) { UnRegActions(classes); };
    Zuv::EnumRegisteredActionsProc() = [](const Zuv::TEnumActionProc& proc) { EnumActions(proc); };
    Zuv::CreateActionProc() = [](TComponent* owner, TPersistentClass cls) { return CreateAction(owner, cls); };
    // Empties all four hooks when the start is undone; otherwise the library would go on calling
    // into this unit after it has ended.
    gStart << kx::RegistrationHandle([] {
        Zuv::RegisterActionsProc() = {};
        Zuv::UnRegisterActionsProc() = {};
        Zuv::EnumRegisteredActionsProc() = {};
        Zuv::CreateActionProc() = {};
    });
    // 9: the framework's IDE actions.
    gStart << kx::addActionsInFramework(QStringLiteral("ZUV"), ZuvIDEActionsClass(), &ZuvIDEActions::ZuvActions());
    qCDebug(lcMdFormDesigner) << "ZUV form designer started";
}

IPtr<IComponentDesigner> Designer() { return gDesigner; }

int DesignerStarts() { return gStarts; }

// The preview forms' behaviour listener comes with the unit.
void initialization() { ZuvDesignPreviewBehavior::Initialize(); }

// The preview listener goes first, then the registrations are undone, and the designer reference
// is released last, so the designer is still held while the host lets go of it.
void finalization()
{
    ZuvDesignPreviewBehavior::Finalize();
    gStart.reset();
    gDesigner = nullptr;
}

} // namespace ZuvFormDesigner
