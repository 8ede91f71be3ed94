// Any bytes as the settings store's "RuDForm" section: each line is one
// value, its first byte choosing the name (of the window's state names) and
// how it is stored (a string, an integer or a Boolean), the rest the value.
// The window's state loader reads them: what is wrong gives the defaults,
// the text font is read or given its default, and writing the state back
// and reading it again gives the same state.  Never a crash.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/RudCtrl.h"

#include "hostcore/Settings.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kNames[] = {
    "RuD.Left",
    "RuD.Top",
    "RuD.Width",
    "RuD.Height",
    "RuD.WindowState",
    "RuD.MainSplit",
    "RuD.QuerySplit",
    "RuD.EditsSplit",
    "RuD.PropertySplit",
    "RuD.ToolBar",
    "RuD.StatusBar",
    "RuD.ViewStyle",
    "RuD.AutoArrange",
    "RuD.TextFont",
    "RuD.WordWrap",
    "RuD.ShowConfirms",
    "RuD.ShowWarnings",
    "RuD.Query.RequestLive",
    "RuD.Query.LineDelimit",
    "RuD.Query.StmtDelimit",
    "RuD.Query.Escape",
    "RuD.Query.EscapeQuote",
    "RuD.Query.Comments",
    "RuD.ViewingBlobs",
    "RuD.ObjectView",
    "RuD.ViewSystemData",
    "RuD.ViewEditText",
    "RuD.ViewCompleteText",
    "RuD.ViewRoot",
    "RuD.KeepTreeSync",
};
constexpr int kCount = int(sizeof kNames / sizeof kNames[0]);

void check(bool ok)
{
    if (!ok) std::abort();
}

void setUp()
{
    static bool done = [] {
        static QTemporaryDir dir;
        qputenv("KPX_SETTINGS_FILE", QFile::encodeName(dir.filePath(QStringLiteral("settings.json"))));
        kxfuzz::application<QApplication>();
        DbExplIF::initialization();
        RudCtrl::initialization();
        DbFmMisc::FormStateKey() = QStringLiteral("FormStateFuzz");
        return true;
    }();
    (void)done;
}

// The state as the window holds it, in the stored texts.
QStringList stateOf(DbExplFm::TDbExplorerForm& form)
{
    form.SaveState();
    TRegistryIniFile store(DbFmMisc::FormStateKey());
    QStringList values;
    for (const char* name : kNames)
        values << store.ReadString(QStringLiteral("RuDForm"), QString::fromLatin1(name), QString());
    return values;
}

} // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024) return 0;
    setUp();
    const QString section = QStringLiteral("RuDForm");
    {
        TRegistryIniFile store(DbFmMisc::FormStateKey());
        store.EraseSection(section);
        const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
        for (const QByteArray& line : input.split('\n')) {
            if (line.isEmpty()) continue;
            const auto choice = std::uint8_t(line[0]);
            const QString name = QString::fromLatin1(kNames[choice % kCount]);
            const QString value = QString::fromUtf8(line.mid(1));
            switch ((choice / kCount) % 3) {
            case 0: store.WriteString(section, name, value); break;
            case 1: store.WriteInteger(section, name, value.toInt()); break;
            default: store.WriteBool(section, name, !value.isEmpty() && value[0] != u'0'); break;
            }
        }
    }
    DbExplFm::TDbExplorerForm form({});
    form.RestoreState();
    check(form.HaveState());
    check(form.ViewStyle() >= DbExplFm::vsIcon && form.ViewStyle() <= DbExplFm::vsReport);
    check(form.TextFontText().count(QLatin1Char(':')) >= 3);
    // What was written back reads back as the same state.
    const QStringList first = stateOf(form);
    DbExplFm::TDbExplorerForm again({});
    again.RestoreState();
    check(stateOf(again) == first);
    // What the windows left for the event loop goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
