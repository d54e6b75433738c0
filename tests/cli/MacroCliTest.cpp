// The macro commands of the command-line tool, over the library in the user folder.
#include "cli/CliCommands.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/MacroLibrary.h"
#include "tests/cli/CliOutput.h"
#include "tests/support/TempXdgDirs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace ravo::cli {
namespace {

class MacroCliTest : public ::testing::Test {
protected:
    // Sends the whole argument list through Capture with RunCli; the returned Output carries the
    // exit code and the captured standard output and error.
    Output Run(const std::vector<std::string>& args) { return Capture(RunCli, args); }
    QString Folder() const { return DeviceUserFolder("keyboard"); }
    // Maps each plain file name in the keyboard user folder to its bytes, so a refused command can
    // be shown to have left every file exactly as it was.
    std::map<QString, std::string> Snapshot() const {
        std::map<QString, std::string> files;
        for (const QString& name : QDir(Folder()).entryList(QDir::Files)) {
            std::string bytes;
            ReadFileBytes(Folder() + name, bytes);
            files[name] = bytes;
        }
        return files;
    }

    // Lives as long as the fixture; the exported macro file is written under its root().
    test::TempXdgDirs dirs;
};

TEST_F(MacroCliTest, NewListExportAndImportShareTheLibrary) {
    EXPECT_EQ(Run({"macro", "list"}).out, "");
    Output o = Run({"macro", "new"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "macro_1\n");
    o = Run({"macro", "new", "Jump"});
    EXPECT_EQ(o.code, 0) << o.err;
    // The names clash without regard to case, so "JUMP" is refused with exit 1 because "Jump"
    // exists, while a blank name is a usage error with exit 2.
    EXPECT_EQ(Run({"macro", "new", "JUMP"}).code, 1);
    EXPECT_EQ(Run({"macro", "new", "  "}).code, 2);

    // Give Jump two events, then export and import it.
    MacroLibrary library(Folder());
    ASSERT_TRUE(library.Load());
    // Index 1 is Jump because macro_1 took index 0; the list below prints index, name and event
    // count, separated by tabs.
    ASSERT_EQ(library.Save(1, {MakeMacroEvent(true, 4, 10, 120), MakeMacroEvent(false, 4, 10, 0)}),
              MacroLibrary::Result::Done);
    EXPECT_EQ(Run({"macro", "list"}).out, "0\tmacro_1\t0\n1\tJump\t2\n");
    const QString exported = dirs.root() + "/jump.mac";
    // Export finds the macro by its name in any case, so "jump" matches Jump.
    o = Run({"macro", "export", "jump", exported.toStdString()});
    EXPECT_EQ(o.code, 0) << o.err;
    o = Run({"macro", "import", exported.toStdString()});
    EXPECT_EQ(o.code, 0) << o.err;
    // The import does not reuse the name Jump but gets the next default name, macro_2.
    EXPECT_EQ(o.out, "macro_2\n");
    // Reloads so the library sees the macro that the separate command process added.
    ASSERT_TRUE(library.Load());
    std::string a, b;
    ReadFileBytes(library.MacroFilePath(1), a);
    ReadFileBytes(library.MacroFilePath(2), b);
    // The imported macro's file equals Jump's byte for byte, so the export and import round trip
    // kept the events unchanged.
    EXPECT_EQ(a, b);
    EXPECT_EQ(Run({"macro", "export", "nothing", exported.toStdString()}).code, 1);
}

TEST_F(MacroCliTest, ARefusedImportExitsNonZeroAndChangesNothing) {
    ASSERT_EQ(Run({"macro", "new"}).code, 0);
    const QString bad = dirs.root() + "/bad.mac";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no macro");
    f.close();
    // Taken after macro_1 exists, so the comparison covers a folder that is not empty.
    const auto before = Snapshot();
    const Output o = Run({"macro", "import", bad.toStdString()});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("not imported"), std::string::npos) << o.err;
    EXPECT_EQ(Snapshot(), before);
    // An unknown subcommand and an import without a path are usage errors (2), unlike refused file
    // content (1).
    EXPECT_EQ(Run({"macro", "frobnicate"}).code, 2);
    EXPECT_EQ(Run({"macro", "import"}).code, 2);
}

}  // namespace
}  // namespace ravo::cli
