// One of the generated packages of the start-up benchmark, compiled once per
// package with its own number (BENCH_PKG) and unit prefix (BENCH_NS), so
// that every package has units, classes and registrations of its own: a
// model of sixty classes with virtual methods, a command that works with
// files, text and data, a service and an IDE notifier, an action with its
// main-menu item, and a main-form-created handler, all taken away again in
// finalization.
//
// Its namespaces are named by a macro, which the formatter misreads: the
// file keeps the house style by hand.
// clang-format off
#include "hostcore/HostEvents.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <vector>

// Gives one package its own set of units by pasting BENCH_NS in front of each namespace name.
// Model fills a list of sixty small objects, and Services registers a service that reports their
// total weight, along with a notifier. Commands adds an action and a menu item that run the
// inspection in Tools on the current directory and log the result, while Events counts
// main-form-created calls. What a unit sets up is kept in namespace variables, so that its
// finalization() can take it back.
#define KXB_CAT2(a, b) a##b
// The extra step lets macro arguments expand before ## or # sees them. With BENCH_NS defined as
// Foo, KXB_UNIT(Model) becomes FooModel; pasting directly would give BENCH_NSModel.
#define KXB_CAT(a, b) KXB_CAT2(a, b)
#define KXB_UNIT(suffix) KXB_CAT(BENCH_NS, suffix)
#define KXB_STR2(x) #x
#define KXB_STR(x) KXB_STR2(x)

namespace KXB_UNIT(Model) {

// The virtual destructor matters: the items are deleted through pointers to this base.
struct IItem {
    virtual ~IItem() = default;
    virtual QString name() const = 0;
    virtual int weight() const = 0;
    virtual QStringList parts() const = 0;
    virtual QString describe() const = 0;
    virtual bool accepts(const QString& text) const = 0;
    virtual QString render(int width) const = 0;
};

#define KXB_ITEM(n)                                                                                         \
    class TItem##n : public IItem {                                                                         \
    public:                                                                                                 \
        QString name() const override { return QStringLiteral("item " #n " of " KXB_STR(BENCH_NS)); }       \
        int weight() const override { return n * 7 + BENCH_PKG; }                                           \
        QStringList parts() const override                                                                  \
        {                                                                                                   \
            QStringList l;                                                                                  \
            for (int i = 0; i < (n % 5) + 2; ++i) l << name() + QLatin1Char('.') + QString::number(i);      \
            return l;                                                                                       \
        }                                                                                                   \
        QString describe() const override                                                                   \
        {                                                                                                   \
            return QStringLiteral("%1 (%2): %3").arg(name()).arg(weight()).arg(parts().join(QLatin1Char(','))); \
        }                                                                                                   \
        bool accepts(const QString& text) const override                                                    \
        {                                                                                                   \
            return text.startsWith(name(), Qt::CaseInsensitive) || text.toInt() == weight();                \
        }                                                                                                   \
        QString render(int width) const override { return describe().leftJustified(width, QLatin1Char(' '), true); } \
    };

// Pastes a tens digit onto 0 to 9. The empty digit in the first group of KXB_SIXTY yields 0 to 9
// rather than 00 to 09, which matters because n is also used as a number and 08 is no valid
// literal. The groups together cover 0 to 59 without gaps.
#define KXB_TEN(M, d) M(d##0) M(d##1) M(d##2) M(d##3) M(d##4) M(d##5) M(d##6) M(d##7) M(d##8) M(d##9)
#define KXB_SIXTY(M) KXB_TEN(M, ) KXB_TEN(M, 1) KXB_TEN(M, 2) KXB_TEN(M, 3) KXB_TEN(M, 4) KXB_TEN(M, 5)

KXB_SIXTY(KXB_ITEM)

#define KXB_MAKE(n) items->push_back(std::make_unique<TItem##n>());

std::vector<std::unique_ptr<IItem>>* items = nullptr;

// Allocates a new list on each call, so it is to be paired with finalization() before it runs
// again.
void initialization()
{
    items = new std::vector<std::unique_ptr<IItem>>;
    KXB_SIXTY(KXB_MAKE)
}

// Deleting the vector deletes the items it owns. The pointer goes back to null because the
// command's OnUpdate tests it to decide whether the action is enabled.
void finalization()
{
    delete items;
    items = nullptr;
}

// Needs the list from initialization(), since items is dereferenced without a test. The sum is 7 *
// (0 + ... + 59) + 60 * BENCH_PKG, so package 3 gives 12390 + 180 = 12570.
int totalWeight()
{
    int w = 0;
    for (const auto& i : *items) w += i->weight();
    return w;
}

} // namespace

namespace KXB_UNIT(Services) {

struct IBenchService : IInterface {
    KX_INTERFACE(IBenchService, IInterface, "{8D1E5C3A-60F2-4B9E-A7D4-3C0B2E9F1A57}");
    virtual QString Package() = 0;
    virtual int Weight() = 0;
};

class TBenchService : public TInterfacedObject, public IBenchService {
public:
    KX_INTERFACES(IBenchService)
    QString Package() override { return QStringLiteral(KXB_STR(BENCH_NS)); }
    // Computed anew from the model on each call, so it can be asked only between the model's
    // initialization() and finalization().
    int Weight() override { return KXB_UNIT(Model)::totalWeight(); }
};

class TBenchNotifier : public TInterfacedObject, public IOTAIDENotifier {
public:
    KX_INTERFACES(IOTAIDENotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification code, const QString& fileName, bool& cancel) override
    {
        // Only the opening of a file whose name ends in ".never" is cancelled; otherwise cancel
        // keeps the value it came with.
        if (code == ofnFileOpening && fileName.endsWith(QStringLiteral(".never"))) cancel = true;
    }
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
};

// These handles hold the registrations made in Register() until finalization() resets them.
kx::ExtensionHandle service;
kx::NotifierHandle notifier;

void Register()
{
    service = kx::addExtension(IPtr<IInterface>(static_cast<IBenchService*>(new TBenchService)));
    notifier = kx::addNotifier(Supports<IOTAServices>(KestrixIDEServices()), IPtr<IOTAIDENotifier>(new TBenchNotifier));
}

// Gives the registrations back in the reverse of the order in which Register() made them.
void finalization()
{
    notifier.reset();
    service.reset();
}

} // namespace

namespace KXB_UNIT(Tools) {

// What a command of the package does with files, text and data: the
// breadth of library calls a real package imports (and the loader binds).
QString inspect(const QString& path)
{
    // The command passes a directory here. For /home/u/proj the name is "proj" and absoluteDir()
    // is /home/u, so the siblings listed are those beside the directory, not the files in it.
    const QFileInfo fi(path);
    QDir dir = fi.absoluteDir();
    const QStringList siblings = dir.entryList({QStringLiteral("*.pas"), QStringLiteral("*.ofm")}, QDir::Files, QDir::Name);
    QJsonObject o;
    o.insert(QStringLiteral("name"), fi.fileName());
    o.insert(QStringLiteral("size"), double(fi.size()));
    o.insert(QStringLiteral("modified"), fi.lastModified().toUTC().toString(Qt::ISODate));
    o.insert(QStringLiteral("siblings"), QJsonArray::fromStringList(siblings));
    QFile f(path);
    QByteArray head;
    // At most the first 4096 bytes are read, and both the digest and the search for the unit name
    // see only these. If the path cannot be opened as a file, head stays empty and the digest is
    // that of empty input.
    if (f.open(QIODevice::ReadOnly)) head = f.read(4096);
    o.insert(QStringLiteral("md5"), QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Md5).toHex()));
    // Static, so the pattern is compiled once. The multiline option lets ^ match at any line
    // start, so a unit clause below a comment header is found: "  Unit My.Thing ;" captures
    // "My.Thing".
    static const QRegularExpression unitRe(QStringLiteral("^\\s*unit\\s+([\\w.]+)\\s*;"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = unitRe.match(QString::fromUtf8(head));
    // The key is left out, not left empty, when no unit clause is found.
    if (m.hasMatch()) o.insert(QStringLiteral("unit"), m.captured(1));
    const QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    o.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
    o.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    o.insert(QStringLiteral("when"), QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm")));
    QString text;
    QTextStream ts(&text);
    ts << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
    // A QVariantMap iterates in key order, so the lines run from "id" to "when". The siblings are
    // a list, which toString() turns into an empty string.
    const QVariantMap map = o.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) ts << it.key() << '=' << it.value().toString() << '\n';
    // Appends a path in the temporary folder, ending in the current milliseconds in base 36; it is
    // only text, and no file is created.
    return text + QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QDir::separator()
           + QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
}

} // namespace

namespace KXB_UNIT(Commands) {

TComponent* commandModule = nullptr;
kx::ActionHandle action;
kx::MenuItemHandle item;

// Makes the action before the menu item, because addActionMenu() takes both. The two are
// constructed on commandModule, and the handles keep their registrations.
void IDERegister()
{
    commandModule = new TComponent;
    auto* a = new TAction(commandModule);
    a->SetName(QStringLiteral(KXB_STR(BENCH_NS) "Command"));
    a->SetCaption(QStringLiteral("Run " KXB_STR(BENCH_NS)));
    // The cast relies on the sender being the action itself, which holds as long as this handler
    // is set on nothing else.
    a->OnUpdate = [](TComponent* sender) { static_cast<TAction*>(sender)->SetEnabled(KXB_UNIT(Model)::items != nullptr); };
    a->OnExecute = [](TComponent*) { qInfo("%s", qUtf8Printable(KXB_UNIT(Tools)::inspect(QDir::currentPath()))); };
    action = kx::addAction(a);
    auto* mi = new TMenuItem(commandModule);
    mi->SetName(QStringLiteral(KXB_STR(BENCH_NS) "Item"));
    item = kx::addActionMenu(QStringLiteral("ToolsMenu"), a, mi, true, true);
}

// The handles go first, while the action and menu item they were made for still exist; only then
// is the module deleted.
void finalization()
{
    item.reset();
    action.reset();
    delete commandModule;
    commandModule = nullptr;
}

} // namespace

namespace KXB_UNIT(Events) {

// Identifies the handler added in initialization(), so that finalization() can remove exactly that
// one.
int cookie = 0;
int created = 0;

void initialization()
{
    cookie = MainFormCreated().Add([] { ++created; });
}

void finalization() { MainFormCreated().Remove(cookie); }

} // namespace
