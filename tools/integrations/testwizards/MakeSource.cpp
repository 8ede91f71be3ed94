// The legacy project description a test project's creator hands the host
// (GetMakeSource): a fixed XML document of build configurations and tool
// options, with the names of the two configurations and of the option set
// filled in.
#include "testwizards/UnitTestCreators.h"

#include <QXmlStreamWriter>

namespace UnitTestCreators {

namespace {

// The three texts become the attributes of one property element. They point to string literals, so
// nothing is copied or freed.
struct TRow {
    const char* category;
    const char* name;
    const char* value;
};

// The rows before the option set, in document order; a row with a null
// category starts a new group (written after a comment).
const TRow kProjectRows[] = {
    {"build.config", "active", "0"},
    {"build.config", "count", "1"},
    {"build.config", "excludedefaultforzero", "0"},
    {nullptr, nullptr, nullptr},
    {"build.config.0", "builddir", "Debug"},
    {"build.config.0", "key", "Debug_Build"},
    {"build.config.0", "name", "%0:s"},
    {"build.config.0", "settings.win32b", "default"},
    {"build.config.0", "type", "Toolset"},
    {"build.config.0", "win32.win32b.builddir", "Debug_Build"},
    {nullptr, nullptr, nullptr},
    {"build.config.1", "key", "Release_Build"},
    {"build.config.1", "name", "%1:s"},
    {"build.config.1", "settings.win32b", "default"},
    {"build.config.1", "type", "Toolset"},
    {"build.config.1", "win32.win32b.builddir", "Release_Build"},
    {nullptr, nullptr, nullptr},
    {"build.node", "name", ""},
    {"build.node", "use_packages", "0"},
    {nullptr, nullptr, nullptr},
    {"build.platform", "active", "win32"},
    {"build.platform", "win32.Debug_Build.toolset", "win32b"},
    {"build.platform", "win32.Release_Build.toolset", "win32b"},
    {"build.platform", "win32.default", "win32b"},
    {"build.platform", "win32.enabled", "1"},
    {"build.platform", "win32.win32b.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Debug_Build.win32b.qcc32", "option.k.enabled", "1"},
    {"win32.Debug_Build.win32b.qcc32", "option.y.enabled", "1"},
    {"win32.Debug_Build.win32b.qcc32", "option.v.enabled", "1"},
    {"win32.Debug_Build.win32b.qcc32", "option.vi.enabled", "0"},
    {"win32.Debug_Build.win32b.qcc32", "option.r.enabled", "0"},
    {"win32.Debug_Build.win32b.qcc32", "option.Od.enabled", "1"},
    {"win32.Debug_Build.win32b.qcc32", "option.D.arg.1", "_DEBUG"},
    {"win32.Debug_Build.win32b.qcc32", "option.D.arg.merge", "1"},
    {"win32.Debug_Build.win32b.qcc32", "option.D.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Debug_Build.win32b.lnkq32", "option.L.arg.1", "$(KPX)\\lib\\debug"},
    {"win32.Debug_Build.win32b.lnkq32", "option.L.arg.merge", "1"},
    {"win32.Debug_Build.win32b.lnkq32", "option.L.enabled", "1"},
    {"win32.Debug_Build.win32b.lnkq32", "option.D.enabled", "1"},
    {"win32.Debug_Build.win32b.lnkq32", "option.Gn.enabled", "1"},
    {"win32.Debug_Build.win32b.lnkq32", "option.v.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Debug_Build.win32b.pqc32", "option.$O.enabled", "0"},
    {"win32.Debug_Build.win32b.pqc32", "option.V.enabled", "1"},
    {"win32.Debug_Build.win32b.pqc32", "option.$D.enabled", "1"},
    {"win32.Debug_Build.win32b.pqc32", "option.D.arg.1", "DEBUG"},
    {"win32.Debug_Build.win32b.pqc32", "option.D.enabled", "1"},
    {"win32.Debug_Build.win32b.pqc32", "option.D.arg.merge", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Debug_Build.win32b.kasm32", "option.zi.enabled", "1"},
    {"win32.Debug_Build.win32b.kasm32", "option.zd.enabled", "0"},
    {"win32.Debug_Build.win32b.kasm32", "option.z.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Release_Build.win32b.qcc32", "option.k.enabled", "0"},
    {"win32.Release_Build.win32b.qcc32", "option.vi.enabled", "1"},
    {"win32.Release_Build.win32b.qcc32", "option.r.enabled", "1"},
    {"win32.Release_Build.win32b.qcc32", "option.O2.enabled", "1"},
    {"win32.Release_Build.win32b.qcc32", "option.D.arg.1", "NDEBUG"},
    {"win32.Release_Build.win32b.qcc32", "option.D.arg.merge", "1"},
    {"win32.Release_Build.win32b.qcc32", "option.D.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Release_Build.win32b.lnkq32", "option.L.arg.1", "$(KPX)\\lib\\release"},
    {"win32.Release_Build.win32b.lnkq32", "option.L.arg.merge", "1"},
    {"win32.Release_Build.win32b.lnkq32", "option.L.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.Release_Build.win32b.pqc32", "option.$O.enabled", "1"},
    {"win32.Release_Build.win32b.pqc32", "option.V.enabled", "0"},
    {"win32.Release_Build.win32b.pqc32", "option.$D.enabled", "0"},
    {nullptr, nullptr, nullptr},
    {"win32.Release_Build.win32b.kasm32", "option.zi.enabled", "0"},
    {"win32.Release_Build.win32b.kasm32", "option.zd.enabled", "0"},
    {"win32.Release_Build.win32b.kasm32", "option.z.enabled", "0"},
    {"win32.Release_Build.win32b.kasm32", "option.zn.enabled", "1"},
};

// The rows of the option set "all_configurations".
const TRow kOptionSetRows[] = {
    {"node", "displayname", "%2:s"},
    {nullptr, nullptr, nullptr},
    {"win32.*.win32b.qcc32", "option.b.enabled", "0"},
    {"win32.*.win32b.qcc32", "option.I.arg.1", "$(KPX)\\include"},
    {"win32.*.win32b.qcc32", "option.I.arg.2", "$(KPX)\\include\\cppstd"},
    {"win32.*.win32b.qcc32", "option.I.arg.3", "$(KPX)\\include\\loom"},
    {"win32.*.win32b.qcc32", "option.I.arg.merge", "1"},
    {"win32.*.win32b.qcc32", "option.I.enabled", "1"},
    {nullptr, nullptr, nullptr},
    {"win32.*.win32b.lnkq32", "option.L.arg.1", "$(KPX)\\lib"},
    {"win32.*.win32b.lnkq32", "option.L.arg.2", "$(KPX)\\lib\\obj"},
    {"win32.*.win32b.lnkq32", "option.L.arg.3", "$(KPX)\\lib\\psdk"},
    {"win32.*.win32b.lnkq32", "option.L.arg.4", "$(KPX)\\source\\testkit\\src"},
    {"win32.*.win32b.lnkq32", "option.L.arg.merge", "1"},
    {"win32.*.win32b.lnkq32", "option.L.enabled", "1"},
    {"win32.*.win32b.lnkq32", "option.dynamicrtl.enabled", "0"},
    {nullptr, nullptr, nullptr},
    {"win32.*.win32b.pqc32", "option.U.arg.1", ".\\"},
    {"win32.*.win32b.pqc32", "option.U.arg.2", "$(KPX)\\lib"},
    {"win32.*.win32b.pqc32", "option.U.arg.3", "$(KPX)\\lib\\obj"},
    {"win32.*.win32b.pqc32", "option.U.enabled", "1"},
    {"win32.*.win32b.pqc32", "option.U.arg.merge", "1"},
};

// Taking the array by reference lets the compiler deduce N, so a row added to either table is
// written without a count to keep in step. Rows come out in table order.
template <size_t N>
void writeRows(QXmlStreamWriter& w, const TRow (&rows)[N])
{
    for (const TRow& r : rows) {
        // This test has to come first: a separator row has null in all three fields, and its name
        // and value are never read. It leaves a comment holding a single space between two groups.
        if (!r.category) {
            w.writeComment(QStringLiteral(" "));
            continue;
        }
        // The attributes written next still belong to this element, because the writer closes the
        // tag only when something else follows. The row build.config, count, 1 becomes one
        // property element with those three values; an empty value, as for build.node name, is
        // still written as an empty attribute.
        w.writeEmptyElement(QStringLiteral("property"));
        w.writeAttribute(QStringLiteral("category"), QLatin1String(r.category));
        w.writeAttribute(QStringLiteral("name"), QLatin1String(r.name));
        // The writer escapes characters that XML reserves. The placeholders contain none of them,
        // so "%0:s" reaches the text unchanged and can be found afterwards. The doubled
        // backslashes in the tables are C++ escapes and come out as single ones.
        w.writeAttribute(QStringLiteral("value"), QLatin1String(r.value));
    }
}

// The class library's Format over "%0:s", "%1:s", "%2:s".
QString formatIndexed(QString text, const QStringList& args)
{
    // In the pattern the first percent sign is followed by no digit, so arg() leaves it alone and
    // replaces only "%1": i = 0 gives "%0:s", i = 2 gives "%2:s". All occurrences are replaced,
    // one argument after the other, so an argument must not itself contain a later placeholder.
    for (int i = 0; i < args.size(); ++i) text.replace(QStringLiteral("%%1:s").arg(i), args[i]);
    return text;
}

} // namespace

// Builds the whole document in memory with the placeholders still in it and fills in the names as
// a last step. The result has no input besides the two tables and the literals here.
QString TUnitTestProjectCreator::GetMakeSource()
{
    QString xml;
    // The writer appends to xml through this pointer, so the string has to outlive it and is read
    // only after the document has been ended.
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("project"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("10.0"));
    // Written while only the project element is open, so these properties become its direct
    // children. The option set must be opened after them, or they would end up inside it.
    writeRows(w, kProjectRows);
    w.writeStartElement(QStringLiteral("optionset"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("all_configurations"));
    writeRows(w, kOptionSetRows);
    // Elements close in reverse order: this call ends the option set and the next one ends the
    // project.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The position in the list is the placeholder's number: 0 names build.config.0, 1 names
    // build.config.1 and 2 is the display name of the option set. The names go in after the XML
    // was written and are not escaped any more, so they must hold no reserved characters such as
    // an ampersand or a quote. The keys Debug_Build and Release_Build are separate literals in the
    // table and don't follow a change made here.
    return formatIndexed(
        xml, {QStringLiteral("Debug Build"), QStringLiteral("Release Build"), QStringLiteral("All Configurations")});
}

} // namespace UnitTestCreators
