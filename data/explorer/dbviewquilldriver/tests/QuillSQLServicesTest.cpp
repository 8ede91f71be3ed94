// The statement splitter: the cuts of its description, line by line, and
// the statement ends that SQLite's own test (python3's
// sqlite3.complete_statement) finds in the same lines, where the two agree
// and where they knowingly differ.
#include "dbviewquilldriver/SQLServices.h"

#include "kxtest/QtPrinters.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

using SQLServices::TSQLUtils;

QStringList split(const QStringList& lines)
{
    TStringList list;
    list.AddStrings(lines);
    TSQLUtils::FixupSQLStatements(&list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list[i];
    return out;
}

struct Golden {
    const char* why;
    QStringList lines;
    QStringList expected;
};

} // namespace

TEST(QuillSQLServicesTest, SplitsEachLineAfterItsSemicolons)
{
    const Golden goldens[] = {
        {"two statements separated by a blank", {"SELECT 1; SELECT 2;"}, {"SELECT 1;", " SELECT 2;"}},
        {"a block up to END, its semicolon, then a further statement",
         {"BEGIN UPDATE t SET a = 1; END; SELECT 2;"},
         {"BEGIN UPDATE t SET a = 1; END;", " SELECT 2;"}},
        {"a semicolon in a literal", {"SELECT 'a;b' FROM t;"}, {"SELECT 'a;", "b' FROM t;"}},
        {"a semicolon in a comment", {"SELECT 1 -- one; two"}, {"SELECT 1 -- one;", " two"}},
        {"BEGIN and END inside words", {"SELECT beginning; SELECT ending;"}, {"SELECT beginning; SELECT endi", "ng;"}},
        {"END before the semicolon moves nothing",
         {"SELECT backend, beginner; x"},
         {"SELECT backend, beginner;", " x"}},
        {"no semicolon, an ending one, an empty line", {"SELECT 1", "SELECT 2;", ""}, {"SELECT 1", "SELECT 2;", ""}},
        {"each line on its own", {"a;b", "c;d;"}, {"a;", "b", "c;", "d;"}},
        {"only semicolons", {";;;"}, {";", ";", ";"}},
        {"letter case of the block words", {"begin x; End; y"}, {"begin x; End;", " y"}},
    };
    for (const Golden& g : goldens) EXPECT_EQ(split(g.lines), g.expected) << g.why;

    TSQLUtils::FixupSQLStatements(nullptr);
    EXPECT_EQ(split({}), QStringList());
    // A long script: one line per statement, each cut where it was.
    QString line;
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        const QString statement = (i ? QStringLiteral(" ") : QString()) + QStringLiteral("SELECT %1;").arg(i);
        line += statement;
        expected << statement;
    }
    EXPECT_EQ(split({line}), expected);
}

// SQLite's statement-end test as an independent oracle: a line cut after
// every complete statement.  The splitter agrees on plain statements and
// on trigger bodies; it differs, by its description, on semicolons inside
// literals and comments, on BEGIN and END inside words, and on a
// transaction's BEGIN ... END, which SQLite ends at every statement.
TEST(QuillSQLServicesTest, AgreesWithSQLitesStatementEndsExceptWhereDescribed)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    const QStringList agree = {
        "SELECT 1;",
        "SELECT 1; SELECT 2;",
        "INSERT INTO t VALUES (1);  UPDATE t SET a = 2; DELETE FROM t;",
        "CREATE TRIGGER tr AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); UPDATE c SET d = 1; END; SELECT 1;",
        "SELECT 1",
        "SELECT 1; SELECT 2",
    };
    const QStringList differ = {
        "SELECT 'a;b' FROM t;",
        "SELECT \"odd;name\" FROM t;",
        "SELECT 1; -- note; more",
        "SELECT 1 /* a; b */ FROM t;",
        "SELECT 1 AS beginning; SELECT 2 AS ending;",
        "BEGIN TRANSACTION; UPDATE t SET a = 1; END;",
    };
    QJsonArray lines;
    for (const QString& l : agree + differ) lines.append(l);
    QProcess oracle;
    oracle.start(python, {"-c", "import json, sqlite3, sys\n"
                                "out = []\n"
                                "for line in json.load(sys.stdin):\n"
                                "    parts, start = [], 0\n"
                                "    for i, ch in enumerate(line):\n"
                                "        if ch == ';' and sqlite3.complete_statement(line[start:i + 1]):\n"
                                "            parts.append(line[start:i + 1]); start = i + 1\n"
                                "    if start < len(line) or not parts: parts.append(line[start:])\n"
                                "    out.append(parts)\n"
                                "json.dump(out, sys.stdout)\n"});
    ASSERT_TRUE(oracle.waitForStarted(30000));
    oracle.write(QJsonDocument(lines).toJson());
    oracle.closeWriteChannel();
    ASSERT_TRUE(oracle.waitForFinished(60000));
    const QJsonArray answers = QJsonDocument::fromJson(oracle.readAllStandardOutput()).array();
    ASSERT_EQ(answers.size(), lines.size()) << oracle.readAllStandardError().toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList sqlite;
        for (const QJsonValue& part : answers[i].toArray()) sqlite << part.toString();
        const QString line = lines[i].toString();
        if (i < agree.size()) {
            EXPECT_EQ(split({line}), sqlite) << line.toStdString();
        } else {
            EXPECT_NE(split({line}), sqlite) << line.toStdString();
        }
    }
}
