// The template model: dirty rules of the setters, Clear, list reads out of
// range, points found by name, groups recorded on items, arguments.
#include "snippetmanager/CodeTemplates.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each call makes a fresh model held by the returned IPtr, so nothing one test sets can reach
// another.
IPtr<IOTACodeTemplate> newTemplate()
{
    return IPtr<IOTACodeTemplate>(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
}
IPtr<IOTACodeTemplatePoint> newPoint(const QString& id)
{
    // The class derives from IOTACodeTemplateObject in C++, which is why this cast compiles, yet
    // Supports refuses that interface for such a point, as ReadsOutOfRangeAndPointsByName checks.
    // The cast just names the base the IPtr converts from.
    IPtr<IOTACodeTemplatePoint> p(static_cast<IOTACodeTemplateObject*>(new TCodeTemplatePoint));
    p->SetID(id);
    return p;
}
IPtr<IOTACodeTemplateScript> newScript(const QString& text)
{
    IPtr<IOTACodeTemplateScript> s(new TCodeTemplateScript);
    s->SetScript(text);
    return s;
}

TEST(CodeTemplateModel, SettersStoreChangesOnlyAndMarkDirty)
{
    using Setter = void (*)(IOTACodeTemplate*, const QString&);
    // Lambdas without captures convert to these plain function pointers, so one loop can run the
    // same steps over ten properties. The flag trims says whether the setter strips blanks and
    // line breaks at both ends before storing.
    struct Case {
        const char* field;
        Setter set;
        QString (*get)(IOTACodeTemplate*);
        bool trims;
    };
    // The five descriptive texts are trimmed. The five below them, from Shortcut to Format, are
    // stored exactly as given, so a blank in a shortcut or a delimiter survives.
    const Case cases[] = {
        {"Description", [](IOTACodeTemplate* t, const QString& v) { t->SetDescription(v); },
         [](IOTACodeTemplate* t) { return t->GetDescription(); }, true},
        {"Author", [](IOTACodeTemplate* t, const QString& v) { t->SetAuthor(v); },
         [](IOTACodeTemplate* t) { return t->GetAuthor(); }, true},
        {"Code", [](IOTACodeTemplate* t, const QString& v) { t->SetCode(v); },
         [](IOTACodeTemplate* t) { return t->GetCode(); }, true},
        {"HelpUrl", [](IOTACodeTemplate* t, const QString& v) { t->SetUrl(v); },
         [](IOTACodeTemplate* t) { return t->GetHelpUrl(); }, true},
        {"Title", [](IOTACodeTemplate* t, const QString& v) { t->SetTitle(v); },
         [](IOTACodeTemplate* t) { return t->GetTitle(); }, true},
        {"Shortcut", [](IOTACodeTemplate* t, const QString& v) { t->SetShortcut(v); },
         [](IOTACodeTemplate* t) { return t->GetShortcut(); }, false},
        {"Language", [](IOTACodeTemplate* t, const QString& v) { t->SetLanguage(v); },
         [](IOTACodeTemplate* t) { return t->GetLanguage(); }, false},
        {"EditorOpts", [](IOTACodeTemplate* t, const QString& v) { t->SetEditorOpts(v); },
         [](IOTACodeTemplate* t) { return t->GetEditorOpts(); }, false},
        {"Delimiter", [](IOTACodeTemplate* t, const QString& v) { t->SetDelimiter(v); },
         [](IOTACodeTemplate* t) { return t->GetDelimiter(); }, false},
        {"Format", [](IOTACodeTemplate* t, const QString& v) { t->SetTemplateFormat(v); },
         [](IOTACodeTemplate* t) { return t->GetTemplateFormat(); }, false},
    };
    for (const Case& c : cases) {
        const auto t = newTemplate();
        EXPECT_FALSE(t->GetIsDirty());
        c.set(t.get(), QStringLiteral("  text \n"));
        EXPECT_EQ(c.get(t.get()), c.trims ? QStringLiteral("text") : QStringLiteral("  text \n")) << c.field;
        EXPECT_TRUE(t->GetIsDirty()) << c.field;
        // Cleared by hand so that a later true can come only from the call that follows.
        t->SetIsDirty(false);
        c.set(t.get(), c.get(t.get())); // the stored value again
        EXPECT_FALSE(t->GetIsDirty()) << c.field << ": an unchanged value marks nothing";
        // For a trimming field the stored value is "text" by now, so the new value differs from it
        // in case alone and still has to mark the template.
        c.set(t.get(), QStringLiteral("TEXT")); // compared exactly
        EXPECT_TRUE(t->GetIsDirty()) << c.field;
    }
    const auto t = newTemplate();
    t->SetKind(tkMethodBody);
    t->SetTemplateType(ttSurround);
    EXPECT_TRUE(t->GetIsDirty());
    t->SetIsDirty(false);
    // The kind already stored is set again and then the invoke kind changes. One check of the flag
    // covers both calls, as neither may raise it.
    t->SetKind(tkMethodBody);
    t->SetInvokeKind(ikAuto); // stores without marking
    EXPECT_FALSE(t->GetIsDirty());
    EXPECT_EQ(t->GetInvokeKind(), ikAuto);
    // The unary plus turns each lambda into a function pointer. Without it the four would have
    // four different types and the loop could not deduce one element type. The items added here
    // stay in the template, and the indexed setters below rely on them.
    for (auto change :
         {+[](IOTACodeTemplate* x) { x->AddNamespace(QStringLiteral("N")); },
          +[](IOTACodeTemplate* x) { x->AddKeyword(QStringLiteral("K")); },
          +[](IOTACodeTemplate* x) { x->AddPoint(newPoint(QStringLiteral("p"))); },
          +[](IOTACodeTemplate* x) { x->AddReference(IPtr<IOTATemplateCodeReference>(new TTemplateCodeReference)); }}) {
        t->SetIsDirty(false);
        change(t.get());
        EXPECT_TRUE(t->GetIsDirty());
    }
    t->SetIsDirty(false);
    t->AddScript(newScript(QStringLiteral("s")));
    EXPECT_FALSE(t->GetIsDirty()) << "adding a script marks nothing";
    // Indexed setters: in range and different only.
    t->SetImportedNamespaces(0, QStringLiteral("N"));
    // The loop left one keyword and one namespace, so 5 and -1 both lie outside the lists. Such a
    // call is ignored: it neither raises nor marks.
    t->SetKeywords(5, QStringLiteral("x"));
    t->SetImportedNamespaces(-1, QStringLiteral("x"));
    EXPECT_FALSE(t->GetIsDirty());
    t->SetKeywords(0, QStringLiteral("K2"));
    EXPECT_TRUE(t->GetIsDirty());
    EXPECT_EQ(t->GetKeywords(0), QStringLiteral("K2"));
    t->SetIsDirty(false);
    const auto ref = t->GetReferences(0);
    t->SetReferences(0, ref);
    EXPECT_FALSE(t->GetIsDirty()) << "the same reference object";
    // The new reference is as blank as the one it replaces, yet the template is marked, because
    // references are compared by object and not by content.
    t->SetReferences(0, IPtr<IOTATemplateCodeReference>(new TTemplateCodeReference));
    EXPECT_TRUE(t->GetIsDirty());
}

TEST(CodeTemplateModel, FileNameRecordsTheFileAgeAndClearKeepsItAndTheInvokeKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("t.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Fixed dates a year apart make the two ages differ without any dependence on the clock or on
    // how fast the test runs. FileSetDate gives 0 on success.
    ASSERT_EQ(FileSetDate(file, EncodeDateTime(2022, 3, 4, 5, 6, 8, 0)), 0);
    const auto t = newTemplate();
    // This is a second interface of the same object, so the age read here follows what is done
    // through t. Until a file name is set it is -1.
    const auto age = Supports<ICodeTemplateAge>(t);
    ASSERT_TRUE(age);
    EXPECT_EQ(age->GetFileAge(), -1);
    t->SetFileName(file);
    // SetFileName takes the age from the disk at the time of the call, so the file has to exist
    // and carry its date beforehand.
    EXPECT_EQ(age->GetFileAge(), FileAge(file));
    EXPECT_FALSE(t->GetIsDirty()) << "the file name never marks";
    ASSERT_EQ(FileSetDate(file, EncodeDateTime(2023, 3, 4, 5, 6, 8, 0)), 0);
    t->SetFileName(file); // same name, newer file: the age follows
    EXPECT_EQ(age->GetFileAge(), FileAge(file));

    // State of several kinds is filled in first, so that the checks after Clear can tell a reset
    // value from one that was never set.
    t->SetInvokeKind(ikManual);
    t->SetShortcut(QStringLiteral("s"));
    t->SetKind(tkFile);
    t->SetTemplateType(ttInPlace);
    t->AddPoint(newPoint(QStringLiteral("p")));
    t->AddScript(newScript(QStringLiteral("s")));
    t->AddKeyword(QStringLiteral("k"));
    t->Clear();
    EXPECT_EQ(t->GetShortcut(), QString());
    EXPECT_EQ(t->GetFileName(), QString());
    EXPECT_EQ(t->GetKind(), tkNone);
    EXPECT_EQ(t->GetTemplateType(), 0);
    EXPECT_EQ(t->GetPointsCount() + t->ScriptCount() + t->KeywordCount(), 0);
    EXPECT_FALSE(t->GetIsDirty());
    EXPECT_EQ(t->GetInvokeKind(), ikManual);
    // The file name is empty by now, but the age still belongs to the last file named. After Clear
    // the age alone therefore doesn't show that the template has a file.
    EXPECT_EQ(age->GetFileAge(), FileAge(file));
}

TEST(CodeTemplateModel, ReadsOutOfRangeAndPointsByName)
{
    const auto t = newTemplate();
    // Out of range, the lists of objects answer null and the lists of strings an empty string.
    // Scripts differ: null while there are none, but EListError for index 1 once one script is
    // held.
    EXPECT_FALSE(t->GetPoints(0));
    EXPECT_FALSE(t->GetReferences(-1));
    EXPECT_EQ(t->GetKeywords(3), QString());
    EXPECT_EQ(t->GetImportedNamespaces(0), QString());
    EXPECT_FALSE(t->GetScript(0)) << "no scripts: nil";
    t->AddScript(newScript(QStringLiteral("a")));
    EXPECT_EQ(t->GetScript(0)->GetScript(), QStringLiteral("a"));
    EXPECT_THROW(t->GetScript(1), EListError);
    const auto p = newPoint(QStringLiteral("Name"));
    // A point is stricter than a template: reading from its empty script list raises already.
    EXPECT_THROW(p->GetScripts(0), EListError);
    t->AddPoint(newPoint(QStringLiteral("other")));
    t->AddPoint(p);
    // The points are now "other", "Name" and "NAME". Looking up "name" fits the last two, and the
    // one added earlier wins.
    t->AddPoint(newPoint(QStringLiteral("NAME")));
    EXPECT_EQ(t->FindPoint(QStringLiteral("name")).get(), p.get()) << "the first, ignoring case";
    EXPECT_FALSE(t->FindPoint(QStringLiteral("missing")));
    // A plain point is no object point; an object point is.
    EXPECT_FALSE(Supports<IOTACodeTemplateObject>(p));
    EXPECT_TRUE(Supports<IOTACodeTemplatePoint100>(p));
    const IPtr<IOTACodeTemplateObject> o(new TCodeTemplateObject);
    o->SetType(QStringLiteral(" T "));
    EXPECT_EQ(o->GetType(), QStringLiteral(" T ")) << "stored unchanged";
    EXPECT_TRUE(Supports<IOTACodeTemplatePoint>(o));
}

TEST(CodeTemplateModel, ItemsRecordTheCurrentGroupAndAGroupIsCleared)
{
    const auto t = newTemplate();
    const auto p1 = newPoint(QStringLiteral("a"));
    const auto p2 = newPoint(QStringLiteral("b"));
    const auto s1 = newScript(QStringLiteral("one"));
    const auto s2 = newScript(QStringLiteral("two"));
    const IPtr<IOTATemplateCodeReference> r(new TTemplateCodeReference);
    t->AddPoint(p1);
    {
        // The scope makes 7 the current group until the closing brace. The items were all created
        // before it, so what counts is the group at the time of adding, not of creation.
        CodeTemp::GroupScope scope(7);
        EXPECT_EQ(CodeTemp::CurrentGroupID(), 7);
        t->AddPoint(p2);
        t->AddScript(s1);
        t->AddReference(r);
        // The point p1 was added outside the scope and has no group, while the script it receives
        // here belongs to group 7.
        p1->AddScript(s2);
    }
    EXPECT_EQ(CodeTemp::CurrentGroupID(), -1);
    const auto g = Supports<IGetGroupID>(t);
    EXPECT_EQ(g->GetGroupIDOf(p1), -1);
    EXPECT_EQ(g->GetGroupIDOf(p2), 7);
    EXPECT_EQ(g->GetGroupIDOf(s1), 7);
    EXPECT_EQ(g->GetGroupIDOf(r), 7);
    // The answer -1 covers two cases: an item added with no current group, and an object that is
    // not an item of this template at all.
    EXPECT_EQ(g->GetGroupIDOf(s2), -1) << "a point's script is not the template's";
    EXPECT_EQ(g->GetGroupIDOf(t), -1);
    // Reset also when the call raises.
    try {
        // The exception destroys the scope before the handler runs, and its destructor puts the
        // group back to -1.
        CodeTemp::GroupScope scope(3);
        throw Exception(QStringLiteral("x"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(CodeTemp::CurrentGroupID(), -1);

    // This takes p2, s1 and r out of the template and s2 out of p1. The point p1 itself stays,
    // since it was recorded with -1.
    Supports<IClearGroupID>(t)->ClearGroupIDOf(7);
    EXPECT_EQ(t->GetPointsCount(), 1);
    EXPECT_EQ(t->GetPoints(0).get(), p1.get());
    EXPECT_EQ(t->ScriptCount() + t->ReferencesCount(), 0);
    EXPECT_EQ(p1->GetScriptCount(), 0) << "the remaining points clear their scripts of the group";
}

TEST(CodeTemplateModel, ArgumentsMatchNamesIgnoringCase)
{
    const IPtr<IOTATemplateArgs> a(new TTemplateArgs);
    EXPECT_EQ(a->GetValue(QStringLiteral("selected")), QString());
    a->SetValue(QStringLiteral("Selected"), QStringLiteral("x := 1;"));
    a->SetValue(QStringLiteral("other"), QStringLiteral("o"));
    // The name differs from "Selected" in case alone, so this overwrites "x := 1;" and adds no
    // second entry.
    a->SetValue(QStringLiteral("SELECTED"), QStringLiteral("y"));
    EXPECT_EQ(a->GetValue(QStringLiteral("selected")), QStringLiteral("y"));
    EXPECT_EQ(a->GetValue(QStringLiteral("Other")), QStringLiteral("o"));
}

} // namespace
