// Unattended runs of the stand-alone workspace, as a build script runs it:
// "polyxdesk -I project.kpxproj -L log.txt" offscreen on a project with two
// target languages, resource scripts with several string tables, and forms
// in text and in binary layout (the binary one converted by fpc's classes
// unit).  The notes files load in translate-toolkit, windres compiles the
// translated scripts, fpc converts the translated forms, a second run after
// a source change records changed and unused items, and bad input gives a
// non-zero exit code with "** " lines in the log.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The tests lay out a small project in a temporary folder, run the polyxdesk executable on it as a
// child process, and judge the run by its exit code, its log and the files it leaves under de/ and
// fr/. The settings file lies in the same folder, so successive runs of one test share settings
// and notes; the tests for changes and for the egg pattern depend on that. Other tools then read
// the results: translate-toolkit, windres and fpc, the latter two only where they are found. An
// exit code of -1 means the run did not finish, -2 that it crashed.
struct BatchRun {
    int exitCode = -1;
    QString err;
};

// Holds the temporary project and the helpers around it. SetUp writes the two scripts and a
// project without forms; a test that wants forms calls addForms, which writes the project file
// again. The folder and everything the runs put there go with the fixture, so no test sees
// another's files.
class PolyxdeskBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Four strings in two tables: 1, 2, 100 and 101. The counts of units and of automatic
        // translations below rest on this number.
        write(QStringLiteral("src/app.rc"), "#pragma code_page(1252)\r\n"
                                            "STRINGTABLE\r\nBEGIN\r\n  1, \"Hello\"\r\n  2, \"Open file\"\r\nEND\r\n"
                                            "STRINGTABLE\r\nBEGIN\r\n  100, \"Save\"\r\n  101, \"Close\"\r\nEND\r\n");
        // Two strings, 7 and 300, again in separate tables.
        write(QStringLiteral("src/more.rc"), "STRINGTABLE\r\nBEGIN\r\n  7, \"Seven\"\r\nEND\r\n"
                                             "STRINGTABLE\r\nBEGIN\r\n  300, \"Three hundred\"\r\nEND\r\n");
        fpcforms_ = qEnvironmentVariable("KX_FPCFORMS");
        // An unset variable and a file that cannot be run both end as an empty path, the one sign
        // the tests look at to leave out the fpc steps.
        if (!QFileInfo(fpcforms_).isExecutable()) fpcforms_.clear();
        writeProject({});
        // Nothing here makes the logs folder; the program has to create it to write its log.
        log_ = dir_.filePath(QStringLiteral("logs/log.txt"));
    }
    // The project with the two scripts and `moreFiles` ("File" elements).
    void writeProject(const QByteArray& moreFiles)
    {
        // Writes to the same name each time, so a later call replaces the project. The last field
        // of a language, such as "de\", names the folder below the project that receives its
        // files: src\app.rc gives de/src/app.rc. The paths use backslashes as project files do,
        // although the tests look the files up with forward slashes.
        project_ = write(QStringLiteral("project.kpxproj"),
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<KestrixProject xmlns=\"http://schemas.kestrix.invalid/developer/Brightwork\">\n"
                         "  <PersonalityInfo><Option>\n"
                         "    <Option Name=\"Personality\">QDK.Personality</Option>\n"
                         "    <Option Name=\"ProjectType\">Base</Option>\n"
                         "    <Option Name=\"Version\">1.0</Option>\n"
                         "  </Option></PersonalityInfo>\n"
                         "  <QDK.Personality>\n"
                         "    <Options><Options Name=\"BaseLang\">1033</Options></Options>\n"
                         "    <Languages>\n"
                         "      <Languages Name=\"Item0\">$00000407*DEU*de\\</Languages>\n"
                         "      <Languages Name=\"Item1\">$0000040C*FRA*fr\\</Languages>\n"
                         "    </Languages>\n"
                         "    <FileList>\n"
                         "      <File FileName=\"src\\app.rc\" FileType=\"\" ContainerId=\"\"/>\n"
                         "      <File FileName=\"src\\more.rc\" FileType=\"\" ContainerId=\"\"/>\n"
                             + moreFiles
                             + "    </FileList>\n"
                               "  </QDK.Personality>\n"
                               "</KestrixProject>\n");
    }
    // Adds a form in text layout and, when fpc's conversion is there to make
    // it, one in binary layout; answers their base names.
    QStringList addForms()
    {
        // Three texts to translate: the caption and the two list entries.
        write(QStringLiteral("src/Main.ofm"), "object MainForm: TMainForm\r\n  Caption = 'Main window'\r\n"
                                              "  object Names: TListBox\r\n    Items.Strings = (\r\n"
                                              "      'First'\r\n      'Second')\r\n  end\r\nend\r\n");
        QStringList names{QStringLiteral("Main")};
        if (!fpcforms_.isEmpty()) {
            // Two texts to translate, the captions of the form and of the button. The text file
            // lies outside src and is not in the project; only its binary conversion is.
            const QString text = write(QStringLiteral("Other.txt"), "object OtherForm: TOtherForm\r\n"
                                                                    "  Caption = 'Other window'\r\n"
                                                                    "  object Press: TButton\r\n"
                                                                    "    Caption = 'Press'\r\n  end\r\nend\r\n");
            QString error;
            EXPECT_TRUE(fpc(QStringLiteral("t2b"), text, dir_.filePath(QStringLiteral("src/Other.ofm")), &error))
                << error.toStdString();
            // TPF0 is the signature that opens a binary form, so this makes sure the project
            // really gets one in that layout.
            EXPECT_TRUE(read(QStringLiteral("src/Other.ofm")).startsWith("TPF0"));
            names << QStringLiteral("Other");
        }
        QByteArray files;
        for (const QString& name : names)
            files += "      <File FileName=\"src\\" + name.toLatin1() + ".ofm\" FileType=\"\" ContainerId=\"\"/>\n";
        // Replaces the project of SetUp, so the forms must be added before the first run.
        writeProject(files);
        return names;
    }
    QString write(const QString& rel, const QByteArray& bytes)
    {
        const QString p = dir_.filePath(rel);
        // The folders on the way are made as needed, which lets callers name files such as
        // broken/bad.rc directly. An existing file is overwritten, and it is closed on return, so
        // a program started next reads the full content.
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Runs fpc's form conversion (fpcforms MODE IN OUT).
    bool fpc(const QString& mode, const QString& in, const QString& out, QString* error) const
    {
        QProcess p;
        p.start(fpcforms_, {mode, in, out});
        // Also fails when the converter could not be started.
        if (!p.waitForFinished(60000)) {
            *error = QStringLiteral("fpcforms did not finish");
            return false;
        }
        *error = QString::fromUtf8(p.readAllStandardError());
        // A crash can leave an exit code that means nothing, so the exit status is looked at
        // first. The error text is filled in even on success.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QByteArray read(const QString& rel) const
    {
        QFile f(dir_.filePath(rel));
        // A missing file reads as empty, so the checks on its content fail without a separate test
        // for existence.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    BatchRun run(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A package folder set in the caller's environment must not influence the run.
        env.remove(QStringLiteral("KPX_PACKAGE_DIR"));
        // Set outright, because the program chooses offscreen by itself only when this variable is
        // absent; a value inherited from the caller would win otherwise.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps the settings of the person running the tests out of it, and gives the egg test a
        // file it can edit between two runs.
        env.insert(QStringLiteral("KPX_SETTINGS_FILE"), dir_.filePath(QStringLiteral("settings.json")));
        // What the program or Qt puts below the home folder lands in the temporary one as well.
        env.insert(QStringLiteral("HOME"), dir_.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(qEnvironmentVariable("KX_POLYXDESK_EXE"), args);
        BatchRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // Both failure values are negative, so a check for a code above 0 accepts only an error
        // that the program reported itself, not a crash or a timeout.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QStringList logLines() const
    {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }
    static QStringList errorLines(const QStringList& lines)
    {
        // Takes lines that begin with "** " but do not also end with " **". For example "** cannot
        // read x" is an error line, while "** x **" is a heading and is passed over.
        return lines.filter(QRegularExpression(QStringLiteral("^\\*\\* (?!.* \\*\\*$)")));
    }
    QTemporaryDir dir_;
    QString project_;
    QString log_;
    QString fpcforms_; // empty without fpc
};

// Units of each notes file as translate-toolkit reads them (one python
// run for all); -1 for a file it fails to read, with the reason in `error`.
QList<int> toolkitUnits(const QStringList& notes, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys\nfrom translate.storage import xliff\n"
                                       "for name in sys.argv[1:]:\n"
                                       "    try:\n"
                                       "        print(len(xliff.xlifffile.parsefile(open(name, 'rb')).units))\n"
                                       "    except Exception as e:\n"
                                       "        print(-1)\n"
                                       "        print(name, e, file=sys.stderr)\n")}
                + notes);
    QList<int> counts;
    // The script catches the failure of a single file and still exits with 0, so a bad file shows
    // as -1 at its own place in the list. Another code means that the script itself failed, for
    // instance because the toolkit is not installed; the list is then empty.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return counts;
    }
    *error = QString::fromUtf8(p.readAllStandardError());
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        counts << line.trimmed().toInt();
    return counts;
}

} // namespace

TEST_F(PolyxdeskBatchTest, IntegrationUpdatesEveryLanguageAndASecondRunRecordsChanges)
{
    // Only python3 is a condition for the whole test; missing fpc or windres just leaves out their
    // own steps.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "python3 is not installed";
    const QStringList forms = addForms();
    const BatchRun first = run({QStringLiteral("-I"), project_, QStringLiteral("-L"), log_});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString() << logLines().join('\n').toStdString();
    QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('[')) && lines[0].endsWith(QLatin1Char(']'))) << lines[0].toStdString();
    EXPECT_TRUE(errorLines(lines).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("out.txt"))).dir().exists());
    // Every notes file loads in translate-toolkit with its units.
    QStringList notes;
    // Runs in parallel with notes: an entry is added here for each path added there, in the same
    // order.
    QList<int> expected;
    for (const char* lang : {"de", "fr"}) {
        notes << dir_.filePath(QStringLiteral("%1/src/app.rcn").arg(QLatin1String(lang)))
              << dir_.filePath(QStringLiteral("%1/src/more.rcn").arg(QLatin1String(lang)));
        // app.rc has the strings 1, 2, 100 and 101, more.rc has 7 and 300.
        expected << 4 << 2;
        for (const QString& name : forms) {
            notes << dir_.filePath(QStringLiteral("%1/src/%2.ofn").arg(QLatin1String(lang), name));
            // Main has its caption and two list entries, Other two captions. With both forms a
            // language therefore contributes 4, 2, 3, 2.
            expected << (name == QStringLiteral("Main") ? 3 : 2);
        }
    }
    QString error;
    // Comparing the whole lists also catches a file too few, and the tool's own message names the
    // one it could not read.
    EXPECT_EQ(toolkitUnits(notes, &error), expected) << notes.join(' ').toStdString() << error.toStdString();
    // windres compiles the translated scripts.
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    for (const char* lang : {"de", "fr"}) {
        for (const char* name : {"app", "more"}) {
            const QString translated =
                dir_.filePath(QStringLiteral("%1/src/%2.rc").arg(QLatin1String(lang), QLatin1String(name)));
            ASSERT_TRUE(QFileInfo::exists(translated)) << translated.toStdString();
            // That the file exists is checked in either case; only the compiling needs the tool.
            if (windres.isEmpty()) continue;
            QProcess w;
            w.start(windres, {QStringLiteral("-c"), QStringLiteral("1252"), QStringLiteral("-i"), translated,
                              QStringLiteral("-o"), translated + QStringLiteral(".res"), QStringLiteral("-O"),
                              QStringLiteral("res")});
            ASSERT_TRUE(w.waitForFinished(60000));
            EXPECT_EQ(w.exitCode(), 0) << translated.toStdString() << w.readAllStandardError().constData();
        }
    }
    // Each translated form (form text, as the form translator writes by
    // default, also for the binary source) converts in fpc to a binary form.
    for (const char* lang : {"de", "fr"}) {
        for (const QString& name : forms) {
            const QString rel = QStringLiteral("%1/src/%2.ofm").arg(QLatin1String(lang), name);
            const QString translated = dir_.filePath(rel);
            ASSERT_TRUE(QFileInfo::exists(translated)) << translated.toStdString();
            // The forms are named after their files, so Main has to begin with "object MainForm".
            // For Other this also shows that a binary source gave a text form.
            EXPECT_TRUE(read(rel).startsWith("object " + name.toLatin1() + "Form")) << translated.toStdString();
            if (fpcforms_.isEmpty()) continue;
            ASSERT_TRUE(fpc(QStringLiteral("t2b"), translated, translated + QStringLiteral(".bin"), &error))
                << translated.toStdString() << error.toStdString();
            EXPECT_TRUE(read(rel + QStringLiteral(".bin")).startsWith("TPF0"));
        }
    }
    // The sources change: one text differs, one is gone.
    const QString app = write(QStringLiteral("src/app.rc"),
                              "#pragma code_page(1252)\r\n"
                              "STRINGTABLE\r\nBEGIN\r\n  1, \"Hello there\"\r\n  2, \"Open file\"\r\nEND\r\n"
                              "STRINGTABLE\r\nBEGIN\r\n  100, \"Save\"\r\nEND\r\n");
    QFile touch(app);
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
    // The time is put ten seconds ahead, so that the source counts as newer than what the first
    // run wrote even if both happen within one tick of the file system's clock. The file has to be
    // open for this.
    ASSERT_TRUE(touch.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    touch.close();
    // Still the result of the first run: the source has changed by now, but nothing has processed
    // it yet.
    const QByteArray before = read(QStringLiteral("de/src/app.rcn"));
    // Uses the lower-case switch and the long name of the log switch, so these spellings are
    // covered along with those of the first run.
    const BatchRun second = run({QStringLiteral("-i"), project_, QStringLiteral("--log"), log_});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString() << logLines().join('\n').toStdString();
    const QByteArray after = read(QStringLiteral("de/src/app.rcn"));
    EXPECT_NE(after, before);
    // The quotation marks belong to the text as the notes file stores it.
    EXPECT_TRUE(after.contains("<source>\"Hello there\"</source>")) << after.constData();
    // The removed text is kept as unused (status 3); the changed one has its
    // new original.
    const int unused = after.indexOf("<trans-unit id=\"101\"");
    // A unit that is not found gives -1, which must not reach the cut on the next line.
    ASSERT_GE(unused, 0) << after.constData();
    // Looks only at the 400 characters from the start of unit 101, so that the status of a unit
    // further away is not taken for this one.
    EXPECT_EQ(after.mid(unused).left(400).count("<prop prop-type=\"Status\">3</prop>"), 1) << after.constData();
    EXPECT_FALSE(after.contains("<source>\"Hello\"</source>")) << after.constData();
    // Shows that the old text was there after the first run, without which its absence now would
    // prove nothing.
    EXPECT_TRUE(before.contains("<source>\"Hello\"</source>")) << before.constData();
    // Both runs are in the one log, separated by an empty line.
    lines = logLines();
    const QStringList headers = lines.filter(QRegularExpression(QStringLiteral("^\\[.*\\]$")));
    // Two headings, one from each run, show that the second run appended to the log and did not
    // replace it.
    EXPECT_EQ(headers.size(), 2);
    EXPECT_TRUE(lines.contains(QString()));
}

TEST_F(PolyxdeskBatchTest, BadInputEndsTheRunWithErrorLinesAndANonZeroCode)
{
    // The quotation mark that opens "One is never closed.
    write(QStringLiteral("broken/bad.rc"), "STRINGTABLE\r\nBEGIN\r\n  1, \"One\r\n  2, \"Two\"\r\nEND\r\n");
    // Starts from the project of SetUp and swaps one script, so app.rc is still a good source and
    // bad.rc is the only cause of the failure.
    QByteArray broken = read(QStringLiteral("project.kpxproj"));
    broken.replace("src\\more.rc", "broken\\bad.rc");
    const QString brokenProject = write(QStringLiteral("broken.kpxproj"), broken);
    // In each case a single thing is wrong: the second one has a valid project and log beside the
    // bad switch.
    struct Case {
        const char* what;
        QStringList args;
    } cases[] = {
        {"a missing project", {"-I", dir_.filePath("gone.kpxproj"), "-L", log_}},
        {"an invalid switch", {"-X", "-I", project_, "-L", log_}},
        {"a broken source", {"-I", brokenProject, "-L", log_}},
    };
    for (const Case& c : cases) {
        // The log grows from run to run, so it is removed first; otherwise the error lines of an
        // earlier case would satisfy the check.
        QFile::remove(log_);
        const BatchRun r = run(c.args);
        EXPECT_GT(r.exitCode, 0) << c.what << r.err.toStdString();
        EXPECT_FALSE(errorLines(logLines()).isEmpty()) << c.what << logLines().join('\n').toStdString();
    }
}

TEST_F(PolyxdeskBatchTest, EggIntegrationMarksTheTranslationsBeforeTheUpdaters)
{
    // This run makes the notes files that the egg run then marks, and leaves behind the settings
    // file that is opened below.
    ASSERT_EQ(run({QStringLiteral("-I"), project_, QStringLiteral("-L"), log_}).exitCode, 0);
    const QByteArray before = read(QStringLiteral("de/src/app.rcn"));
    // -E runs in translator mode: its egg pattern lives under that key.
    QFile settings(dir_.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(settings.readAll()).object();
    settings.close();
    const QJsonObject egg{
        {"name", "EggFormat"},
        {"values", QJsonArray{QJsonObject{{"name", "UnTranslated.RC"}, {"type", "string"}, {"data", "%s"}}}}};
    // Wraps the key from the inside outwards: the version key takes EggFormat, and each further
    // name takes what was built so far, until "Software" holds the whole path.
    QJsonObject key = egg;
    for (const char* name : {"26.01", "QDK", "Vantrel", "Software"})
        key = QJsonObject{{"name", QString::fromLatin1(name)}, {"keys", QJsonArray{key}}};
    QJsonObject root = doc.value(QStringLiteral("root")).toObject();
    // The existing "Software" branch is replaced as a whole, so whatever the first run stored
    // below it is gone for the second.
    QJsonArray keys = root.value(QStringLiteral("keys")).toArray();
    // A second "Software" branch would be merged by name; keep one.
    for (int i = keys.size() - 1; i >= 0; --i)
        if (keys[i].toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Software")) keys.removeAt(i);
    keys.append(key);
    // Qt hands out JSON objects and arrays as copies, so the changed array must go back into root,
    // and root into the document, or the file would be written unchanged.
    root.insert(QStringLiteral("keys"), keys);
    doc.insert(QStringLiteral("root"), root);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QJsonDocument(doc).toJson());
    // Closed before the next run, so that the program finds the complete file.
    settings.close();
    const BatchRun eggRun = run({QStringLiteral("-e"), project_, QStringLiteral("-L"), log_});
    ASSERT_EQ(eggRun.exitCode, 0) << eggRun.err.toStdString() << logLines().join('\n').toStdString();
    const QByteArray after = read(QStringLiteral("de/src/app.rcn"));
    // The pattern "%s" gives each untranslated item its original as an
    // automatic translation.
    EXPECT_FALSE(before.contains("<prop prop-type=\"Status\">2</prop>")) << before.constData();
    // One for each of the four strings of app.rc, none of which had a translation; the check
    // before shows that no such status came from the first run.
    EXPECT_EQ(after.count("<prop prop-type=\"Status\">2</prop>"), 4) << after.constData();
    const QStringList headers = logLines().filter(QRegularExpression(QStringLiteral("^\\*\\* .* \\*\\*$")));
    // The log holds both runs, yet only one heading of this form is expected: the one the egg run
    // adds, while the plain integration writes none.
    EXPECT_EQ(headers.size(), 1) << logLines().join('\n').toStdString();
}
