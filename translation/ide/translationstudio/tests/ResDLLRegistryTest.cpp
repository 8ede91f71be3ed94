// The registry of resource-module project handlers and creators: lookup in
// registration order, no duplicates check, the messages of a missing link,
// and the classification of open projects.
#include "translationstudio/PolyxResDLLRegistry.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxUtils.h"

#include "StudioTestSupport.h"

namespace {

class TTestHandler : public TInterfacedObject, public IPolyxResDLLProjectHandler {
public:
    // The list behind asked is not owned and must outlive the lookups; without one, nothing is
    // recorded.
    TTestHandler(QString personality, QString resPersonality, QStringList* asked = nullptr)
        : personality_(std::move(personality)), resPersonality_(std::move(resPersonality)), asked_(asked)
    {}
    KX_INTERFACES(IPolyxResDLLProjectHandler)
    void EndORCCompile(const IPtr<IOTAProject>&) override {}
    void BeginORCCompile(const IPtr<IOTAProject>&) override {}
    bool PrepareORC(const IPtr<IOTAProject>&, const TPolyxIntegerList&) override { return true; }
    // Notes itself before deciding, so a refusal is recorded too and a test can see how far a
    // lookup went.
    bool CanHandleProject(const IPtr<IOTAProject>& Project) override
    {
        if (asked_) *asked_ << resPersonality_;
        // A project without ICustomProject gives null here and is refused.
        const auto custom = Supports<ICustomProject>(Project);
        return custom && custom->GetPersonality() == personality_;
    }
    void GetExtraFiles(const IPtr<IOTAProject>&, QStringList&) override {}
    void GetORCFileNames(const IPtr<IOTAProject>&, QString& ORCFile, QString& ORCName) override
    {
        ORCFile.clear();
        ORCName.clear();
    }
    QString GetResDLLPersonality(const IPtr<IOTAProject>&) override { return resPersonality_; }

private:
    QString personality_;
    QString resPersonality_;
    QStringList* asked_;
};

// A creator for one personality that offers a single language. It is there to be looked up, and
// its CreateResDLLProject returns an empty reference.
class TTestCreator : public TInterfacedObject, public IPolyxResDLLProjectCreator {
public:
    TTestCreator(QString personality, QString language)
        : personality_(std::move(personality)), language_(std::move(language))
    {}
    KX_INTERFACES(IPolyxResDLLProjectCreator)
    bool CanEditExtension() override { return true; }
    // The locale is 0x407 whatever the line says, so tests must tell creators apart by the line or
    // by the object.
    void GetLanguages(QList<TResDLLLanguage>& List) override { List.append({language_, 0x407}); }
    IPtr<IOTAProject> CreateResDLLProject(const IPtr<IOTAProject>&, TProj*, const QStringList&, TLang*) override
    {
        return {};
    }
    QString GetPersonality() override { return personality_; }

private:
    QString personality_;
    QString language_;
};

const QString kPascal = QStringLiteral("Ornith.Personality");
const QString kCpp = QStringLiteral("Corvane.Personality");
const QString kResPascal = QStringLiteral("ResDLL.Ornith");
const QString kResCpp = QStringLiteral("ResDLL.Corvane");

class ResDLLRegistryTest : public StudioTest {
protected:
    void SetUp() override
    {
        // Error messages are collected instead of shown, so a test can check the exact text and
        // also that nothing was reported.
        ShowErrorFunc = [this](const QString& m) { errors << m; };
    }
    // The registries and ShowErrorFunc outlive a test, so what was added is taken out again. The
    // function refers to this fixture and has to be cleared before the fixture is destroyed.
    void TearDown() override
    {
        for (const auto& h : handlers) UnregisterResDLLProjectHandler(h);
        for (const auto& c : creators) UnregisterResDLLProjectCreator(c);
        ShowErrorFunc = nullptr;
        StudioTest::TearDown();
    }
    // Takes over the raw pointer and remembers it for TearDown, one removal per call; a handler
    // registered a second time directly must be unregistered by the test.
    IPtr<IPolyxResDLLProjectHandler> addHandler(IPolyxResDLLProjectHandler* h)
    {
        IPtr<IPolyxResDLLProjectHandler> p(h);
        RegisterResDLLProjectHandler(p);
        handlers << p;
        return p;
    }
    IPtr<IPolyxResDLLProjectCreator> addCreator(IPolyxResDLLProjectCreator* c)
    {
        IPtr<IPolyxResDLLProjectCreator> p(c);
        RegisterResDLLProjectCreator(p);
        creators << p;
        return p;
    }
    // Makes a project of the given personality and opens it, since the lookups by file name find
    // open projects only.
    IPtr<IOTAProject> openProject(const QString& relative, const QString& personality)
    {
        const auto p = makeProject(relative, personality);
        open(p);
        return IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get()));
    }
    QStringList errors;
    QList<IPtr<IPolyxResDLLProjectHandler>> handlers;
    QList<IPtr<IPolyxResDLLProjectCreator>> creators;
};

TEST_F(ResDLLRegistryTest, TheFirstRegisteredHandlerThatAcceptsWins)
{
    QStringList asked;
    const auto pascalFirst = addHandler(new TTestHandler(kPascal, QStringLiteral("first"), &asked));
    addHandler(new TTestHandler(kPascal, QStringLiteral("second"), &asked));
    const auto cpp = addHandler(new TTestHandler(kCpp, kResCpp, &asked));
    const auto pascal = openProject(QStringLiteral("app/app.kpxproj"), kPascal);
    EXPECT_EQ(FindProjectHandler(pascal, true).get(), pascalFirst.get());
    // The second handler would accept too but is not asked, so the search stops at the first
    // match. This is checked before further lookups add to the list.
    EXPECT_EQ(asked, QStringList{QStringLiteral("first")});
    EXPECT_EQ(FindProjectHandler(openProject(QStringLiteral("c/c.cvproj"), kCpp), true).get(), cpp.get());

    const auto other = openProject(QStringLiteral("o/o.kpxproj"), QStringLiteral("Other.Personality"));
    // The flag decides whether a failed search is reported: the same project gives no message with
    // false and one with true.
    EXPECT_FALSE(FindProjectHandler(other, false));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(FindProjectHandler(other, true));
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Unable to find handler for project \"%1\".").arg(other->GetFileName())});
}

TEST_F(ResDLLRegistryTest, DuplicatesAnswerTwiceAndUnregisteringTakesOneAtATime)
{
    QStringList asked;
    // Its personality matches no project here, so it always refuses and the search must go through
    // both registrations.
    auto* raw = new TTestHandler(QStringLiteral("None.Personality"), QStringLiteral("h"), &asked);
    const auto h = addHandler(raw);
    // Registered past addHandler, so the fixture removes one of the two registrations and the test
    // the other.
    RegisterResDLLProjectHandler(h);
    // Counts the whole registry, so no handler may be left over from elsewhere.
    EXPECT_EQ(ResDLLProjectHandlerCount(), 2);
    FindProjectHandler(openProject(QStringLiteral("a/a.kpxproj"), kPascal), false);
    EXPECT_EQ(asked.size(), 2);
    UnregisterResDLLProjectHandler(h);
    EXPECT_EQ(ResDLLProjectHandlerCount(), 1);
}

TEST_F(ResDLLRegistryTest, CreatorsAreFoundByTheExactPersonality)
{
    const auto first = addCreator(new TTestCreator(kResPascal, QStringLiteral("DEU\x04German")));
    // The literal is split because F is a hexadecimal digit: in one piece the escape would read on
    // into "French". "German" needs no split, as G is not one.
    addCreator(new TTestCreator(kResPascal, QStringLiteral("FRA\x04"
                                                           "French")));
    EXPECT_EQ(FindProjectCreator(kResPascal, true).get(), first.get());
    // The comparison is case-sensitive, so the lower-case name finds nothing and is reported.
    EXPECT_FALSE(FindProjectCreator(kResPascal.toLower(), true));
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Unable to find creator for personality \"%1\".").arg(kResPascal.toLower())});
}

// The way leads from a file name to the open project, its handler, the handler's resource
// personality and the creator of that personality. The Pascal project has every link; the C++ one
// lacks the last.
TEST_F(ResDLLRegistryTest, ACreatorForAProjectNeedsEveryLink)
{
    addHandler(new TTestHandler(kPascal, kResPascal));
    addHandler(new TTestHandler(kCpp, kResCpp));
    addCreator(new TTestCreator(kResPascal, QStringLiteral("DEU\x04German")));
    const auto pascal = openProject(QStringLiteral("app/app.kpxproj"), kPascal);
    const auto cpp = openProject(QStringLiteral("c/c.cvproj"), kCpp);

    QList<TResDLLLanguage> languages;
    EXPECT_TRUE(GetCreatorLanguages(pascal->GetFileName(), languages));
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages[0].Line, QStringLiteral("DEU\x04German"));
    EXPECT_EQ(languages[0].LCID, 0x407u);

    // The C++ handler's resource personality has no creator: reported.
    languages.clear();
    EXPECT_FALSE(GetCreatorLanguages(cpp->GetFileName(), languages));
    EXPECT_TRUE(languages.isEmpty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Unable to find creator for personality \"%1\".").arg(kResCpp)});
    // A file that is no open project: nothing, and nothing said.
    EXPECT_FALSE(FindCreatorForProject(path(QStringLiteral("none.kpxproj"))));
    // Still the one message from the C++ project.
    EXPECT_EQ(errors.size(), 1);
}

// A project that a handler accepts is normal, one whose personality has a creator is a resource
// module, and the rest are ptNone.
TEST_F(ResDLLRegistryTest, OpenProjectsAreClassified)
{
    addHandler(new TTestHandler(kPascal, kResPascal));
    addCreator(new TTestCreator(kResPascal, QStringLiteral("DEU\x04German")));
    struct Case {
        const char* file;
        QString personality;
        TProjectType expected;
    };
    // The second project has the resource personality, which the handler refuses but the creator
    // matches; the last two match neither.
    const Case cases[] = {
        {"app/app.kpxproj", kPascal, ptNormal},
        {"app/DEU/app.kpxproj", kResPascal, ptResourceDLL},
        {"x/x.kpxproj", QStringLiteral("Other.Personality"), ptNone},
        {"d/d.kpxproj", QStringLiteral("Default.Personality"), ptNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(GetProjectType(openProject(QString::fromLatin1(c.file), c.personality)->GetFileName()), c.expected);
    }
    // Not open, and open but not known to the project manager.
    EXPECT_EQ(GetProjectType(path(QStringLiteral("closed.kpxproj"))), ptNone);
    const auto plain = kx::newProject(path(QStringLiteral("p/plain.kpxproj")));
    kx::openProject(plain);
    EXPECT_EQ(GetProjectType(plain->GetFileName()), ptNone);
    // Classifying must stay silent even for projects that no handler or creator knows.
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
