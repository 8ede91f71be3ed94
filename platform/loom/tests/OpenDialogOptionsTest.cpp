// The open dialog's option set: a file in a folder that does not exist is
// refused when the path must exist, and chosen otherwise.
#include "loom/OpenDialogOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kx::DialogKind;
using kx::DialogScript;

// Each row scripts one choice of files and says whether the dialog may accept it.
TEST(OpenDialogOptions, APathThatMustExistRefusesAMissingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        TOpenOptions options;
        QStringList files;
        bool chosen;
    };
    const QString here = dir.filePath(QStringLiteral("a.wsdl"));
    // The folder gone is never created, while a.wsdl above lies in an existing folder without
    // being a file there.
    const QString nowhere = dir.filePath(QStringLiteral("gone/b.wsdl"));
    const Case cases[] = {
        {"no option, a missing folder", {}, {nowhere}, true},
        {"the path must exist, an existing folder (the file need not exist)",
         {TOpenOption::PathMustExist},
         {here},
         true},
        {"the path must exist, a missing folder", {TOpenOption::PathMustExist}, {nowhere}, false},
        {"the path must exist, one of several in a missing folder",
         {TOpenOption::PathMustExist},
         {here, nowhere},
         false},
    };
    for (const Case& c : cases) {
        // Cleared for every row, because the record counts below start from zero.
        DialogScript::clear();
        DialogScript::pushFiles(c.files);
        TOpenOptionsDialog dialog;
        dialog.AllowMultiSelect = c.files.size() > 1;
        dialog.Options = c.options;
        dialog.FileName = QStringLiteral("before.wsdl");
        EXPECT_EQ(dialog.Execute(), c.chosen) << c.what;
        // A refusal leaves the earlier name in place. In the last row one bad path refuses the
        // whole choice, although the first file's folder exists.
        EXPECT_EQ(dialog.FileName, c.chosen ? c.files.first() : QStringLiteral("before.wsdl")) << c.what;
        const QList<kx::DialogRecord> asked = DialogScript::asked();
        // An accepted choice records only the open dialog. A refused one adds a message naming the
        // missing folder, and the open dialog is not recorded a second time.
        ASSERT_EQ(asked.size(), c.chosen ? 1 : 2) << c.what;
        EXPECT_EQ(asked[0].kind, DialogKind::OpenFile) << c.what;
        if (!c.chosen) {
            EXPECT_EQ(asked[1].kind, DialogKind::Message) << c.what;
            EXPECT_TRUE(asked[1].text.contains(QStringLiteral("gone"))) << c.what;
        }
    }
    DialogScript::clear();
}

} // namespace
