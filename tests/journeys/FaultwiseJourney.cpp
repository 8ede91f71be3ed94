// Journey: live error marks of a Pascal unit.  With every package loaded
// and the Pascal personality's file symbols over the Free Pascal compiler,
// a person opens a unit with two mistakes; the host's refresh marks both
// lines at the compiler's columns; the person mends the text and the next
// refresh clears the marks; closing the unit lets its error provider go.
#include "JourneyHost.h"

#include "fpcfilesymbols/FpcFileSymbols.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/Faultwise.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace journeys {

TEST(Journey, PascalErrorsAreMarkedWhileTheUnitIsEdited)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString unit = work.filePath(QStringLiteral("Shapes.pas"));
    {
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Shapes;\ninterface\nprocedure Draw;\nimplementation\nprocedure Draw;\nbegin\n"
                "  Circle(1);\n  Dra;\nend;\nend.\n");
    }
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const kx::RegistrationHandle symbols = fpcfilesymbols::install();

    const IPtr<TDocumentModule> module = kx::showModule(unit);
    ASSERT_EQ(kx::moduleErrorProviders(module.get()).size(), 1) << "the error-marks package gave the unit a provider";
    kx::refreshModuleErrorMarks(module.get());
    const QMap<int, TOTAErrors> marks = kx::errorMarks(module->Buffer().get());
    ASSERT_EQ(marks.keys(), (QList<int>{7, 8}));
    EXPECT_EQ(marks[7].at(0).Text, QStringLiteral("Identifier not found \"Circle\""));
    EXPECT_EQ(marks[7].at(0).Start, (TOTACharPos{.CharIndex = 2, .Line = 7}));

    // The person mends the unit in the editor, without saving it.
    module->Buffer()->SetText(QStringLiteral("unit Shapes;\ninterface\nprocedure Draw;\nimplementation\n"
                                             "procedure Draw;\nbegin\nend;\nend.\n"));
    kx::refreshModuleErrorMarks(module.get());
    EXPECT_TRUE(kx::errorMarks(module->Buffer().get()).isEmpty());

    const IPtr<IOTAModuleErrors> provider = kx::moduleErrorProviders(module.get()).at(0);
    ASSERT_TRUE(kx::closeModule(unit));
    EXPECT_TRUE(module->ModuleHandlers().isEmpty());
    EXPECT_TRUE(provider->GetErrors(unit).isEmpty());
}

} // namespace journeys
