// The markers in their two forms: the listed markers the walker gives are
// the ones the paths call for (so a repair of sound items changes nothing,
// on hand-written forms with every shape and on generated ones), markers
// lost or doubled on the values with property names come back, and items
// in the spelled form (which notes files written before kept) are read as
// well: the same spelled markers, the same form text, and a repair gives
// the listed form.
#include "formfiletranslator/PolyxFormMarkers.h"
#include "formfiletranslator/PolyxOFMCreator.h"
#include "formfiletranslator/PolyxOFMIds.h"

#include "FormCreatorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

const char* const kMarkerForms[] = {
    "object F: TF\r\n  S.Strings = (\r\n    'a'\r\n    'b')\r\n  E = ()\r\n  N = <>\r\n  D = {0A}\r\n"
    "  Cols = <\r\n    item [3]\r\n      Caption = 'x'\r\n    end\r\n    item [5]\r\n    end\r\n    item\r\n"
    "    end>\r\n  object B: TB\r\n    Tag = 1\r\n  end\r\nend\r\n",
    "object F: TF\r\n  Bands = <\r\n    item\r\n      Cols = <\r\n        item\r\n          W = 5\r\n"
    "          Lines = (\r\n            (\r\n              1\r\n              {0B})\r\n            <\r\n"
    "              item [2]\r\n              end>)\r\n        end>\r\n      Tag = 2\r\n    end\r\n    item\r\n"
    "      Cells = (\r\n        <\r\n          item\r\n            Z = {}\r\n          end>\r\n        'x')\r\n"
    "    end>\r\n  M = (\r\n    ()\r\n    <>\r\n    (\r\n      <\r\n        item\r\n        end>))\r\nend\r\n",
};

using MarkerPairs = std::vector<std::pair<QString, QString>>;

MarkerPairs markersOf(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    MarkerPairs r;
    for (const auto& item : items) r.emplace_back(item->GetOpen(), item->GetClose());
    return r;
}

// Calls f with each component's items, as the updater and creator take them.
template <typename F>
void byComponent(const std::vector<IPtr<IPolyxFormNotesItem>>& items, F f)
{
    std::size_t from = 0;
    for (std::size_t i = 1; i <= items.size(); ++i)
        if (i == items.size() || GetFullObjectName(items[i]->GetID()) != GetFullObjectName(items[from]->GetID())) {
            f(std::vector<IPtr<IPolyxFormNotesItem>>(items.begin() + static_cast<std::ptrdiff_t>(from),
                                                     items.begin() + static_cast<std::ptrdiff_t>(i)));
            from = i;
        }
}

void repairByComponent(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    byComponent(items, [](const std::vector<IPtr<IPolyxFormNotesItem>>& run) { RepairFormMarkers(run); });
}

MarkerPairs spelledOf(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    MarkerPairs r;
    byComponent(items, [&r](const std::vector<IPtr<IPolyxFormNotesItem>>& run) {
        for (const FormMarkers& m : SpelledFormMarkers(run)) r.emplace_back(m.open, m.close);
    });
    return r;
}

void setMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items, const MarkerPairs& markers)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->SetOpen(markers[i].first);
        items[i]->SetClose(markers[i].second);
    }
}

// Takes the list and collection markers off every value named by a
// property (the binary-data "{" "}" stay) and doubles some elsewhere.
void damageNamedValues(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const IPtr<IPolyxFormNotesItem>& item = items[i];
        if (item->GetID().endsWith(QLatin1Char(']'))) continue; // index-only: its markers tell its kind
        const bool data = item->GetOpen().endsWith(QLatin1Char('{'));
        const bool dataEnd = item->GetClose().startsWith(QLatin1Char('}'));
        item->SetOpen(QString(i % 2 ? "(<item" : "") + (data ? "{" : ""));
        item->SetClose(QString(dataEnd ? "}" : "") + (i % 3 ? ")end>" : ""));
    }
}

void checkRepairs(const QByteArray& form)
{
    const std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(form);
    const MarkerPairs walked = markersOf(items);
    const QByteArray text = TPolyxCreator::GenerateFormText(items, true);
    repairByComponent(items);
    EXPECT_EQ(markersOf(items), walked);
    damageNamedValues(items);
    repairByComponent(items);
    EXPECT_EQ(markersOf(items), walked);

    // The spelled form read back.
    const MarkerPairs spelled = spelledOf(items);
    setMarkers(items, spelled);
    EXPECT_EQ(spelledOf(items), spelled);
    EXPECT_EQ(TPolyxCreator::GenerateFormText(items, true), text);
    repairByComponent(items);
    EXPECT_EQ(markersOf(items), walked);
}

TEST(PolyxFormMarkers, RepairGivesTheWalkersMarkersBack)
{
    for (const char* form : kMarkerForms) {
        SCOPED_TRACE(form);
        checkRepairs(form);
    }
}

// Each marker spelled once, where the form text has it: a collection as a
// list element after the list's "(", a list or collection as the first
// property of a collection item after "<item", an order value with its
// item's "item" (PolyxFormStreamTest has the listed form of this form).
TEST(PolyxFormMarkers, SpelledMarkersOfNestedShapes)
{
    const QByteArray form = "object F: TF\r\n  L = (\r\n    <\r\n      item\r\n        S = (\r\n          1)\r\n"
                            "        C = <\r\n          item [2]\r\n          end>\r\n      end>\r\n    <\r\n"
                            "      item [7]\r\n      end\r\n      item\r\n        T = 3\r\n      end>)\r\nend\r\n";
    const std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(form);
    const MarkerPairs expected = {
        {"(<item(", ")"},
        {"<item", "end>end>"},
        {"<item", "end"},
        {"item", "end>)"},
    };
    EXPECT_EQ(spelledOf(items), expected);
}

TEST(PolyxFormMarkers, GeneratedFormsKeepTheirMarkers)
{
    const QString generator = qEnvironmentVariable("KX_FORMGEN");
    if (generator.isEmpty()) GTEST_SKIP() << "the form generator is not set";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {generator, dir.path(), QStringLiteral("100"), QStringLiteral("43")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 100);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        checkRepairs(f.readAll());
        if (HasFailure()) break;
    }
}

} // namespace
