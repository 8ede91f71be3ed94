// The journeys walk through the host window's doors: a journey makes no
// designer, creator, root, inspector, designer device or registration of its
// own, nor the classic explorer's root or window; only the packages and the
// host (or the program a person starts) make them.  The test reads every
// journey source (comments and string literals left out) for the calls that
// make them.  The journeys not yet moved to the window are listed below with
// what they still make, counted: a new file that makes any, a listed file
// that makes more, and a listed file that makes fewer (its entry must then
// shrink or go) all fail, so the list only shrinks.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>

namespace {

// What only packages and the host may make, by the call that makes it.
struct Rule {
    const char* name;
    const char* pattern;
};
const Rule Rules[] = {
    // A designer over a root the journey made.
    {"new TRootDesigner", R"(\bnew\s+(\w+::)*TRootDesigner\b)"},
    // An Object Inspector of the journey's own instead of View > Object Inspector.
    {"own TObjectInspector", R"(\b(new\s+(\w+::)*TObjectInspector\b|TObjectInspector\s+\w+\s*[;({]))"},
    // A designer device added to the host's list.
    {"kx::addDesignerDevice", R"(\baddDesignerDevice\s*\()"},
    // A creator the journey hands the module services instead of a gallery item.
    {"own IOTA*Creator", R"(\b(class|struct)\s+\w+\s*(final\s*)?:[^{;]*\bIOTA\w*Creator\w*\b)"},
    // A design root of the journey's own kind.
    {"own TComponentRoot", R"(\b(class|struct)\s+\w+\s*(final\s*)?:[^{;]*\b(\w+::)*TComponentRoot\b)"},
    // A registration (components, editors, wizards, explorer roots ...).
    {"Register*", R"(\bRegister[A-Z]\w*\s*\()"},
    // A gallery wizard or item run by its own Execute() instead of File >
    // New > Other (the New Items dialog): a wizard held by the journey and
    // then executed, or a gallery item the journey makes (to execute it).
    {"wizard Execute()",
     R"(\bIPtr\s*<\s*(\w+::)*IOTA\w*Wizard\w*\s*>\s*&?\s*(\w+)\b(?=[\s\S]*\b\2\s*->\s*Execute\s*\()|\bCreateNewItem\s*\()"},
    // The classic explorer's root and window, which its program makes.
    {"classic explorer root or window",
     R"(\bnew\s+(\w+::)*(TRuDForm|TRuDRoot|TDbExplorerForm|TDatabases)\b|\bSetExploreRoot\s*\()"},
};

// The journeys still to be moved to the window, with what they still make.
// Remove an entry (or lower its counts) as its journey moves; never add one.
const std::map<QString, std::map<QString, int>> Pending = {};

// The source without its comments and its string and character literals
// (raw strings too), so that a caption or a comment naming a call is not
// taken for the call.
QString codeOf(const QString& source)
{
    QString code;
    code.reserve(source.size());
    const int n = int(source.size());
    for (int i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && source[i] != u'\n') ++i;
        } else if (c == u'/' && next == u'*') {
            const int end = int(source.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            code += u' ';
        } else if (c == u'R' && next == u'"'
                   && (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == u'_'))) {
            const int open = int(source.indexOf(u'(', i + 2));
            if (open < 0) break;
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const int end = int(source.indexOf(close, open + 1));
            i = end < 0 ? n : end + int(close.size());
            code += QStringLiteral("\"\"");
        } else if (c == u'"' || c == u'\'') {
            ++i;
            while (i < n && source[i] != c) i += source[i] == u'\\' ? 2 : 1;
            ++i;
            code += c;
            code += c;
        } else {
            code += c;
            ++i;
        }
    }
    return code;
}

// How often each rule's call occurs in the code.
std::map<QString, int> violations(const QString& code)
{
    std::map<QString, int> found;
    for (const Rule& rule : Rules) {
        const QRegularExpression re(QString::fromLatin1(rule.pattern));
        int count = 0;
        for (auto it = re.globalMatch(code); it.hasNext(); it.next()) ++count;
        if (count > 0) found[QString::fromLatin1(rule.name)] = count;
    }
    return found;
}

QString describe(const std::map<QString, int>& counts)
{
    QStringList parts;
    for (const auto& [rule, count] : counts) parts << QStringLiteral("%1 x%2").arg(rule).arg(count);
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

TEST(JourneyRules, EachRuleFindsItsCallAndNotItsNameInACommentOrAString)
{
    const struct {
        const char* code;
        std::map<QString, int> expected;
    } cases[] = {
        {"IPtr<IDesigner> d(new TRootDesigner(&form));", {{"new TRootDesigner", 1}}},
        {"auto* d = new kx::TRootDesigner(root);", {{"new TRootDesigner", 1}}},
        {"TObjectInspector inspector;\nauto* i = new TObjectInspector(nullptr);", {{"own TObjectInspector", 2}}},
        {"kx::addDesignerDevice(kx::makeDesignerDevice(a, b));", {{"kx::addDesignerDevice", 1}}},
        {"class TMyCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {", {{"own IOTA*Creator", 1}}},
        {"struct TProjectMaker final : IOTAProjectCreator50 {};", {{"own IOTA*Creator", 1}}},
        {"class TModuleRoot : public TComponentRoot {", {{"own TComponentRoot", 1}}},
        {"RegisterComponents(page, {cls}); ExplDb::RegisterDbExplorer(make, name);", {{"Register*", 2}}},
        {"auto* root = new DbExplFm::TRuDForm(); root->SetForm(new DbExplFm::TDbExplorerForm({}));\n"
         "DbExplIF::SetExploreRoot(root); new ExplDb::TDatabases(nullptr); new RudCtrl::TRuDRoot;",
         {{"classic explorer root or window", 5}}},
        {"const IPtr<IOTARepositoryWizard> wizard = find(id);\nwizard->Execute();\n"
         "for (const IPtr<IOTAWizard>& w : all) w->Execute();",
         {{"wizard Execute()", 2}}},
        {"CreateNewItem(Id)->Execute();\nconst std::unique_ptr<TGalleryItem> item = "
         "::CreateNewItem(id);\nitem->Execute();",
         {{"wizard Execute()", 2}}},
        {"const IPtr<IOTARepositoryWizard> item = find(id);\nEXPECT_EQ(item->GetPage(), page);\naction->Execute();\n"
         "// item->Execute(); CreateNewItem(id)->Execute();\nconst char* s = \"item->Execute()\";\n"
         "EXPECT_TRUE(VisibleNewItems(category).contains(id));",
         {}},
        // What the window and the packages offer, and names that only
        // appear in comments and strings.
        {"// new TRootDesigner(&form)\n/* RegisterComponents(x); */\n"
         "const char* s = \"new TRootDesigner(x); kx::addDesignerDevice(d);\";\n"
         "const char* r = R\"x(class A : public IOTAFormCreator {)x\";\n"
         "UnregisterDbExplorer(name); DbExplIF::RegisteredActions(); TObjectInspector* shown = view();\n"
         "IPtr<IOTAModuleCreator> creator = Gallery()->Creator(); host.click(QStringLiteral(\"ViewObjectInspector\"));",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(describe(violations(codeOf(QString::fromUtf8(c.code)))), describe(c.expected));
    }
}

TEST(JourneyRules, NoJourneyMakesWhatOnlyThePackagesAndTheHostMake)
{
    const QDir folder(QStringLiteral(KX_JOURNEY_SOURCES));
    ASSERT_TRUE(folder.exists()) << KX_JOURNEY_SOURCES;
    std::map<QString, std::map<QString, int>> found;
    int read = 0;
    for (QDirIterator it(folder.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        const QString name = folder.relativeFilePath(file);
        // This test names the calls it forbids.
        if (name.startsWith(QLatin1String("rules/"))) continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        ++read;
        const std::map<QString, int> counts = violations(codeOf(QString::fromUtf8(f.readAll())));
        if (!counts.empty()) found[name] = counts;
    }
    // The journeys are there to be read.
    EXPECT_GT(read, 30);
    for (const auto& [name, counts] : found) {
        const auto listed = Pending.find(name);
        if (listed == Pending.end())
            ADD_FAILURE() << qPrintable(name) << " makes " << qPrintable(describe(counts))
                          << ": a journey reaches these through the host window's menus and dialogs";
        else if (listed->second != counts)
            ADD_FAILURE() << qPrintable(name) << " makes " << qPrintable(describe(counts)) << ", listed with "
                          << qPrintable(describe(listed->second))
                          << ": more is not allowed; fewer, lower its entry in the list";
    }
    for (const auto& [name, counts] : Pending)
        if (!found.count(name))
            ADD_FAILURE() << qPrintable(name) << " no longer makes " << qPrintable(describe(counts))
                          << " (or is gone): take it off the list";
}

} // namespace
