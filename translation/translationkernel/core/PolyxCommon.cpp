// Common records, folders, messages, the format-specifier parser and the
// menu, status-bar and geometry helpers.
#include "translationkernel/PolyxCommon.h"

#include "translationkernel/PolyxConst.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "PolyxLog.h"
#include "hostcore/Folders.h"
#include "hostcore/HostProcess.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Languages.h"
#include "rtl/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <optional>

// Keeps the shared UI pointers and hooks, and supplies path, settings, message, format-string,
// menu and geometry helpers. Folder, locale and assert settings are read on first use, cached in
// file-level optionals and dropped again by finalization. Format strings go through one parser,
// which both the specifier listing and the font-run builder drive with a running argument counter.
// A fully cleared menu receives a placeholder item, recognised later by a name built from its own
// address. When InIDE is set, initialization must run before code that relies on the adjusted
// BinDir or on ReloadQue.
QWidget* GlobalParentForm = nullptr;
QWidget* GlobalParentDockPanel = nullptr;
QWidget* GlobalParentDockSplitter = nullptr;
QTreeWidget* GlobalParentTreeView = nullptr;
TConfigureChildFormEvent GlobalConfigureChildForm;
TGlobalPoint GlobalPoint;
std::function<void()> GlobalRefreshTM;
std::function<void(QWidget*)> GlobalUpdateTMImages;
std::function<void(const QString&)> ShowErrorFunc;
// Consulted only while InIDE is false; inside the IDE, InOrnith answers true whatever this holds.
bool GlobalInOrnith = true;
// Owned here: initialization creates it only when InIDE is set, so it is otherwise null unless
// assigned elsewhere, and finalization deletes it.
TPolyxStringQue* ReloadQue = nullptr;

namespace {

QWidget* gParentPanel = nullptr;
// An empty optional means "not read yet", which keeps a cached empty string or zero distinct from
// a value still to be fetched.
std::optional<QString> gRootDir;
std::optional<QString> gLibDir;
std::optional<std::uint32_t> gDefaultLCID;
std::optional<QString> gSystemLang;
std::optional<int> gShowAsserts;
bool gInShowError = false;
std::atomic<int> gNameCounter{0};

bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

bool hasDriveLetter(const QString& s) { return s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter(); }

// The folder part of a name that may use either separator (with its
// trailing separator), and the name part.
void splitPath(const QString& fileName, QString& dir, QString& name)
{
    // Scans back to the last separator of either kind, so "a\b/c.txt" splits into "a\b/" and
    // "c.txt". Without a separator the scan reaches 0 and the folder part is empty.
    qsizetype i = fileName.size();
    while (i > 0 && !isSep(fileName[i - 1])) --i;
    dir = fileName.left(i);
    name = fileName.mid(i);
}

QString excludeTrailing(QString s)
{
    while (s.size() > 1 && isSep(s.back())) s.chop(1);
    // Several trailing separators are removed, but a lone "/" survives because the loop stops at
    // one character.
    return s;
}

QString settingsText(const QString& name)
{
    // A key that cannot be opened and a missing value both give an empty string, which RootDir and
    // LibDir take as the signal to use their defaults.
    TPolyxRegistry reg;
    if (!reg.OpenKeyReadOnly(PolyxBaseRegKey())) return QString();
    return reg.SafeReadStr(name, QString());
}

} // namespace

QWidget* GlobalParentPanel() { return gParentPanel; }
void SetGlobalParentPanel(QWidget* panel) { gParentPanel = panel; }

TLang::TLang(const TPolyxLangRec& rec)
    : FLCID(rec.FLCID), FExt(rec.FExt), FPath(rec.FPath), FUpdateMode(rec.FUpdateMode), FSelected(rec.FSelected)
{
    // The name derived from the LCID wins; the record's own name is used only when that lookup
    // returns SUnknown.
    const QString name = LCIDToLangName(rec.FLCID);
    FName = name == SUnknown ? rec.FName : name;
}

// ---- naming and files ----------------------------------------------------------------

QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir)
{
    QString d, name;
    splitPath(fileName, d, name);
    // The prefix test ignores case, but the cut uses the length of baseDir. If baseDir lacks its
    // trailing separator, the remainder starts with one, which the join below allows for.
    if (!baseDir.isEmpty() && d.toUpper().startsWith(baseDir.toUpper())) {
        d = d.mid(baseDir.size());
    } else if (d.size() >= 2 && d[1] == QLatin1Char(':')) {
        // Dropping the colon turns the drive into an ordinary folder: "C:\src\" becomes "C\src\",
        // so with xlatPath "/xl" and no baseDir the file lands under "/xl/C/src/".
        d.remove(1, 1);
    } else if (d.startsWith(QLatin1String("\\\\")) || d.startsWith(QLatin1String("//"))) {
        d.remove(0, 2);
    }
    // A POSIX xlatPath gets native separators throughout.
    const bool native = !hasDriveLetter(xlatPath) && !xlatPath.startsWith(QLatin1String("\\\\"));
    const QChar sep = native ? QLatin1Char('/') : QLatin1Char('\\');
    if (native) d = kx::normalizeSeparators(d);
    QString path;
    // Exactly one separator must join the two parts, so one is inserted only when the remaining
    // folder does not begin with its own.
    if (!d.isEmpty() && isSep(d[0])) path = excludeTrailing(xlatPath) + d;
    else path = excludeTrailing(xlatPath) + sep + d;
    if (!path.isEmpty() && !isSep(path.back())) path += sep;
    if (native) {
        path = kx::normalizeSeparators(path);
        // Working out a native name also creates its folder on disk. The result of mkpath is
        // ignored, so a failure shows up only when the file is used.
        QDir().mkpath(path);
    }
    return path + name;
}

// Returns 0 when the names differ only in extension, so "Main.a" equals "Main.b". The comparison
// is case-sensitive and includes the folder part.
int PolyxCompareFileName(const QString& a, const QString& b)
{
    return ChangeFileExt(a, QString()).compare(ChangeFileExt(b, QString()));
}

// Both tables of the flag hold the same values: the personality served decides.
QString PolyxProjectExt(bool) { return InOrnith() ? QStringLiteral(".opr") : QStringLiteral(".cpp"); }

QString ResourceDLLProjectExt()
{
    if (InIDE) return PolyxProjectExt(true);
    return GlobalInOrnith ? QStringLiteral(".opr") : QStringLiteral(".cpp");
}

QString QRVProjectOptions() { return QStringLiteral(".kpj"); }

QString FormatFilePath(const QString& fileName, bool withDelimiter)
{
    QString dir, name;
    splitPath(fileName, dir, name);
    return withDelimiter ? dir : excludeTrailing(dir);
}

QString RootDir()
{
    if (!gRootDir) {
        QString v = settingsText(QStringLiteral("RootDir"));
        // The default is the parent of the binary folder: "/opt/x/bin/" loses its trailing
        // delimiter first, since otherwise ExtractFilePath would return the same folder instead of
        // "/opt/x/".
        if (v.isEmpty()) v = ExtractFilePath(ExcludeTrailingPathDelimiter(PolyxBinDir()));
        gRootDir = IncludeTrailingPathDelimiter(PolyxExpandRootMacro(v));
    }
    return *gRootDir;
}

QString LibDir()
{
    if (!gLibDir) {
        QString v = settingsText(QStringLiteral("LibDir"));
        // Falling back here calls RootDir, which fills that cache as well.
        if (v.isEmpty()) v = RootDir() + QStringLiteral("lib/win32/Release/");
        gLibDir = IncludeTrailingPathDelimiter(PolyxExpandRootMacro(v));
    }
    return *gLibDir;
}

std::uint32_t PolyxDefaultLCID()
{
    if (!gDefaultLCID) {
        TPolyxRegistry reg;
        std::uint32_t lcid = kx::userDefaultLCID();
        // The key is opened for writing because a missing DefaultLCID is stored on first use. If
        // the key cannot be opened, the user's default LCID is cached unsaved.
        if (reg.OpenKey(PolyxBaseRegKey(), true)) {
            if (reg.GetDataType(QStringLiteral("DefaultLCID")) == rdUnknown)
                reg.WriteInteger(QStringLiteral("DefaultLCID"), static_cast<int>(lcid));
            else
                lcid =
                    static_cast<std::uint32_t>(reg.SafeReadInt(QStringLiteral("DefaultLCID"), static_cast<int>(lcid)));
        }
        gDefaultLCID = lcid;
    }
    return *gDefaultLCID;
}

QString SystemLang()
{
    // The thread locale is sampled once; a later locale change is not seen until finalization
    // clears the cache.
    if (!gSystemLang) gSystemLang = LCIDToStr(kx::threadLocale());
    return *gSystemLang;
}

bool InOrnith() { return InIDE ? true : GlobalInOrnith; }

// ---- messages ----------------------------------------------------------------------

TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageDlg(message, type, buttons);
}

TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, bool& dontAsk)
{
    try {
        // The dialog works on a copy, so dontAsk changes only after it returns normally. An
        // exception is logged, yields 0 and leaves the caller's flag as it was.
        bool checked = dontAsk;
        const TModalResult r = MessageDlgCheck(message, type, buttons, SDontShowMsgAgain, checked);
        dontAsk = checked;
        return r;
    } catch (...) {
        qCWarning(lcTranslationKernel, "Asking a question failed: %s", qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

TModalResult ShowInformation(const QString& message, TMsgDlgButtons buttons)
{
    return MessageDlg(message, mtInformation, buttons);
}

void ShowError(const QString& message)
{
    // An error raised while another is being shown is dropped, which stops a failing handler from
    // recursing.
    if (gInShowError) return;
    gInShowError = true;
    try {
        if (InIDE || !ShowErrorFunc) MessageDlg(message, mtError, mbOK);
        else ShowErrorFunc(message);
    } catch (...) {
        // The flag must be cleared before rethrowing, or every later error would be silently
        // discarded.
        gInShowError = false;
        throw;
    }
    gInShowError = false;
}

void PolyxAssert(const QString& message)
{
    if (!gShowAsserts) {
        TPolyxRegistry reg;
        // The setting is read once, so changing ShowAsserts takes effect only after finalization.
        // A missing key or value counts as 0 and keeps asserts silent.
        gShowAsserts = reg.OpenKeyReadOnly(PolyxBaseRegKey()) ? reg.SafeReadInt(QStringLiteral("ShowAsserts"), 0) : 0;
    }
    if (*gShowAsserts != 0) MessageDlg(QStringLiteral("PolyxAssert:\r\n\r\n") + message, mtError, mbOK);
}

void ShowHelp(int, const QString&) {}

// ---- format specifiers -------------------------------------------------------------

namespace {

bool isDigitChar(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isPrecisionChar(QChar c) { return isDigitChar(c) || c == QLatin1Char('*'); }
bool isConversion(QChar c)
{
    const char16_t u = c.unicode();
    // Must come before the narrowing cast: U+0164 would otherwise shrink to 0x64 and pass as "d".
    if (u > 127) return false;
    const char l = static_cast<char>(u >= 'A' && u <= 'Z' ? u + 32 : u);
    return QByteArrayView("duefgnmpsxy").contains(l);
}

// One specifier parsed from just after its "%".
struct SpecParse {
    bool ok = false;
    QString spec;  // as listed: the index, ":" and the rest ("0:10.2f")
    QString bare;  // without the index ("10.2f")
    int index = 0; // the argument it formats
    QString built; // a dropped one: what was taken of it, its index prefix included
};

// Parses one specifier from s[i] (just after "%"); i ends at the first
// character not taken.
SpecParse parseSpecifier(const QString& s, qsizetype& i, int& counter)
{
    // The counter is the index given to the next specifier without one. "%2:-10.3f" sets it to 2,
    // gives bare "-10.3f" and spec "2:-10.3f", and leaves it at 3, so a following "%s" formats
    // argument 3.
    SpecParse r;
    const qsizetype n = s.size();
    QString prefix; // "N:" of an explicit index
    QString spec;
    bool explicitIndex = false;
    bool indexDone = false;
    // Returns false when no digit or "*" was taken, which makes a dot with nothing after it a
    // failure.
    auto precision = [&]() {
        const qsizetype start = i;
        while (i < n && isPrecisionChar(s[i])) spec += s[i++];
        return i > start;
    };
    auto fail = [&]() {
        // Once the index step is over, an implicit index is written out too: with the counter at
        // 0, "%5q" gives "0:5". A failure at "10." comes before that point and keeps just "10.".
        r.built = (indexDone && !explicitIndex ? QString::number(counter) + QLatin1Char(':') : prefix) + spec;
        return r;
    };
    auto finish = [&]() {
        // The offending character is not consumed, so the caller goes on scanning from it and can
        // still recognise a "%" there. The counter advances only on success.
        if (i >= n || !isConversion(s[i])) return fail();
        spec += s[i++];
        r.index = counter;
        r.bare = spec;
        r.spec = QString::number(counter) + QLatin1Char(':') + spec;
        r.ok = true;
        ++counter;
        return r;
    };
    // 1. Index.
    if (i < n && isDigitChar(s[i])) {
        QString digits;
        while (i < n && isDigitChar(s[i])) digits += s[i++];
        if (i < n && s[i] == QLatin1Char('.')) {
            spec = digits + QLatin1Char('.');
            ++i;
            if (!precision()) return fail();
            indexDone = true;
            return finish();
        }
        if (i < n && s[i] == QLatin1Char(':')) {
            // An explicit index resets the running counter, even if the rest of the specifier then
            // fails.
            counter = digits.toInt();
            prefix = digits + QLatin1Char(':');
            explicitIndex = true;
            ++i;
        } else {
            // Digits without a colon were the width, not an index, so they move into spec and only
            // the conversion letter may follow.
            spec = digits;
            indexDone = true;
            return finish();
        }
    }
    indexDone = true;
    // 2. Left alignment.
    if (i < n && s[i] == QLatin1Char('-')) spec += s[i++];
    // 3. Width.
    if (i < n && s[i] == QLatin1Char('.')) {
        spec += s[i++];
        if (!precision()) return fail();
    } else if (i < n && isPrecisionChar(s[i])) {
        precision();
        if (i < n && s[i] == QLatin1Char('.')) {
            spec += s[i++];
            if (!precision()) return fail();
        }
    }
    // 4. Conversion.
    return finish();
}

} // namespace

// Lists the valid specifiers with their resolved indexes: "%s of %5d%%" gives "[%0:s][%1:5d]".
// Doubled percent signs and malformed specifiers are left out.
QString ExtractFormatSpecifier(const QString& text, const QFont*, bool)
{
    QString out;
    int counter = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != QLatin1Char('%')) {
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == QLatin1Char('%')) {
            i += 2;
            continue;
        }
        ++i;
        const SpecParse p = parseSpecifier(text, i, counter);
        if (p.ok) out += QStringLiteral("[%") + p.spec + QLatin1Char(']');
    }
    return out;
}

void BuildStringFont(TStringList& list, const QString& text, std::span<const TVarRec> args,
                     std::span<TFont* const> fonts)
{
    // Plain text collects in run and is flushed before each formatted piece, so the list keeps
    // text order and holds no empty runs.
    list.Clear();
    QString run;
    auto addRun = [&] {
        if (!run.isEmpty()) list.AddObject(run, PolyxGridDefaultFont);
        run.clear();
    };
    int counter = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != QLatin1Char('%')) {
            run += text[i++];
            continue;
        }
        if (i + 1 < n && text[i + 1] == QLatin1Char('%')) {
            run += QStringLiteral("%%");
            i += 2;
            continue;
        }
        ++i;
        const SpecParse p = parseSpecifier(text, i, counter);
        if (!p.ok) {
            // A malformed specifier stays visible as text with its index spelled out: "%5q"
            // appears as "%0:5q", the "q" being added by the next pass.
            run += QLatin1Char('%') + p.built;
            continue;
        }
        addRun();
        const TVarRec* arg = p.index < qsizetype(args.size()) ? &args[p.index] : nullptr;
        // The argument is handed over alone, so the format must be the bare form: "%2:5d" becomes
        // "%5d" against args[2]. An index beyond the arguments passes an empty span to Format.
        const QString piece =
            Format(QLatin1Char('%') + p.bare, arg ? std::span<const TVarRec>(arg, 1) : std::span<const TVarRec>());
        TFont* font = p.index < qsizetype(fonts.size()) && fonts[p.index] ? fonts[p.index] : PolyxGridDefaultFont;
        list.AddObject(piece, font);
    }
    addRun();
}

// ---- menus and controls ------------------------------------------------------------

namespace {

const QString kDummy = QStringLiteral("DummyComp");

TMenuItem* newItem(TComponent* owner, TMenuItem* parent, const QString& caption, bool, int tag, const QString& name,
                   int helpContext, const TNotifyEvent& onClick, bool enabled, bool checked, TShortCut shortCut)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->Tag = tag;
    if (!name.isEmpty()) item->SetName(name);
    item->SetHelpContext(helpContext);
    item->OnClick = onClick;
    item->SetEnabled(enabled);
    item->SetChecked(checked);
    item->SetShortCut(shortCut);
    // The placeholder makes room for the first real item.
    TMenuItem* first = parent->Count() > 0 ? parent->Items(0) : nullptr;
    parent->Add(item);
    // The first item was fetched before the Add, and the placeholder goes only afterwards, so the
    // parent is never empty in between.
    if (first && PolyxIsDummyComponent(first)) delete first;
    return item;
}

void clearItems(TMenuItem* root, int fromIndex)
{
    // Deleting from the end keeps the lower indexes valid as items leave the parent. Items below
    // fromIndex stay, and a placeholder is added only when everything was cleared.
    for (int i = root->Count() - 1; i >= std::max(fromIndex, 0); --i) delete root->Items(i);
    if (fromIndex <= 0) {
        auto* dummy = new TMenuItem(root);
        dummy->SetCaption(QStringLiteral("<Dummy>"));
        dummy->SetName(MakeComponentName(dummy, kDummy));
        root->Insert(0, dummy);
    }
}

bool requestEnable(TMenuItem* root)
{
    // A placeholder alone does not count as content, even though it may itself be enabled.
    if (root->Count() == 0 || PolyxIsDummyComponent(root->Items(0))) return false;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Enabled()) return true;
    return false;
}

} // namespace

TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenuItem* parent, const QString& caption, bool autoHotkeys, int tag,
                            const QString& name, int helpContext, const TNotifyEvent& onClick, bool enabled,
                            bool checked, TShortCut shortCut)
{
    return newItem(owner, parent, caption, autoHotkeys, tag, name, helpContext, onClick, enabled, checked, shortCut);
}

TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenu* parent, const QString& caption, bool autoHotkeys, int tag,
                            const QString& name, int helpContext, const TNotifyEvent& onClick, bool enabled,
                            bool checked, TShortCut shortCut)
{
    return newItem(owner, parent->Items(), caption, autoHotkeys, tag, name, helpContext, onClick, enabled, checked,
                   shortCut);
}

void PolyxClearMenuItems(TMenu* menu, int fromIndex) { clearItems(menu->Items(), fromIndex); }

void PolyxClearMenuItems(TMenuItem* item, int fromIndex)
{
    clearItems(item, fromIndex);
    // The item is disabled even if entries below fromIndex remain; PolyxRequestToEnableMenuItem
    // works the state out again once the submenu is refilled.
    item->SetEnabled(false);
}

bool PolyxRequestToEnableMenuItem(TMenu* menu) { return requestEnable(menu->Items()); }

bool PolyxRequestToEnableMenuItem(TMenuItem* item)
{
    const bool r = requestEnable(item);
    item->SetEnabled(r);
    return r;
}

bool PolyxIsDummyComponent(const TComponent* component)
{
    // The name is rebuilt from the component's own address, so this matches only if SetName was
    // given the same address through the TMenuItem pointer.
    return component && component->Name() == MakeComponentName(component, kDummy);
}

QString MakeComponentName(const void* object, const QString& text)
{
    QString r;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_') r += c;
    }
    // Text with no usable character gets a numbered stem, so such names differ on each call. For
    // an object at address 4096, "&Open..." gives "Open_4096", while "..." might give "N1_4096".
    if (r.isEmpty()) r = QLatin1Char('N') + QString::number(++gNameCounter);
    return r + QLatin1Char('_') + QString::number(reinterpret_cast<quintptr>(object));
}

void SetPanelText(TStatusBar* statusBar, const QString& text, int index)
{
    if (!statusBar) return;
    const TStatusPanel& p = statusBar->Panel(index);
    if (!text.isEmpty()) {
        // Unchanged text is skipped only while the panel is visible; a panel of width 0 still has
        // to be widened.
        if (p.Text == text && p.Width > 0) return;
        statusBar->SetPanelText(index, text);
        QFontMetrics fm(QGuiApplication::font());
        statusBar->SetPanelWidth(index, fm.horizontalAdvance(text) + PPI96(10));
    } else {
        if (p.Text.isEmpty() && p.Width == 0) return;
        statusBar->SetPanelText(index, QString());
        statusBar->SetPanelWidth(index, 0);
    }
}

QString GetSelectedPath()
{
    if (!GlobalParentTreeView) return QString();
    QTreeWidgetItem* item = GlobalParentTreeView->currentItem();
    if (!item) return QString();
    // Column 0 stores the record's address as an integer, so the record must outlive its tree
    // item. An item without that data yields 0 and an empty path.
    auto* info = reinterpret_cast<PNodeInfo>(item->data(0, Qt::UserRole).value<quintptr>());
    return info ? info->Path : QString();
}

bool PolyxSelectDirectory(const QString& caption, const QString& root, int, unsigned, QString& directory)
{
    // A start folder that does not exist is cleared before the dialog opens, so the caller's value
    // may be lost even when nothing is chosen.
    if (!directory.isEmpty() && !QFileInfo(directory).isDir()) directory.clear();
    return SelectDirectory(caption, root, directory);
}

int PPI96(int value, int base)
{
    double dpi = 96;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) dpi = s->logicalDotsPerInch();
    if (base == 0) return value;
    // With base 96, a value of 10 on a 144 dpi screen becomes 15. Without a GUI application or
    // screen, 96 dpi is assumed.
    return static_cast<int>(std::lround(value * dpi / base));
}

// Events are handled while waiting, so other handlers can run, and even re-enter the caller,
// before this returns. Zero or less returns at once.
void Delay(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Neither scales nor adds a sign: 12.5 gives "12.50", so the caller passes a value already in
// percent.
QString FloatToPercentString(double value) { return QString::number(value, 'f', 2); }

TGlobalPoint ToGridCoord(int column, int row) { return TGlobalPoint{column, row}; }

char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

QRect SourceRectToTargetRect(QWidget* source, QWidget* target, const QRect& rect)
{
    if (!source || !target) return rect;
    // Global coordinates link the two widgets, so they need not share a parent. Only the corner is
    // mapped; the size is kept.
    const QPoint topLeft = target->mapFromGlobal(source->mapToGlobal(rect.topLeft()));
    return QRect(topLeft, rect.size());
}

namespace PolyxCommon {

void initialization()
{
    if (InIDE) {
        QString bin = IncludeTrailingPathDelimiter(fnBinDir());
        // Swaps a trailing "/app/" for "/bin/": "/opt/x/app/" loses five characters and becomes
        // "/opt/x/bin/".
        if (bin.size() > 5 && bin.endsWith(QLatin1String("/app/"), Qt::CaseInsensitive))
            bin = bin.left(bin.size() - 5) + QStringLiteral("/bin/");
        BinDir = bin;
        ReloadQue = new TPolyxStringQue;
    }
}

void finalization()
{
    // Deleting null is harmless, so this also works when no queue was created. Resetting the
    // optionals makes the next use read the settings afresh.
    delete ReloadQue;
    ReloadQue = nullptr;
    gRootDir.reset();
    gLibDir.reset();
    gDefaultLCID.reset();
    gSystemLang.reset();
    gShowAsserts.reset();
}

} // namespace PolyxCommon
