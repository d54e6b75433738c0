/*
 * Runs the macro subcommand on the keyboard's macro library in the user folder. The library is
 * loaded before any verb is looked at. A load failure stops list, new, export and import alike.
 * Each verb is matched together with its exact argument count, and any other combination falls
 * through to the usage text. MacroLibrary results are mapped to exit codes, and new and import
 * print the name the library chose.
 */
#include "cli/CliCommands.h"
#include "cli/MacroCliCommands.h"

#include "profile/DataFolders.h"
#include "profile/MacroLibrary.h"

#include <QString>

#include <ostream>

namespace ravo::cli {

namespace {

// Local exit codes: 1 for a refused operation, 2 for a malformed command line.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

int Usage(std::ostream& err) {
    err << "usage: ravo-tkl-cli macro list | new [NAME] | export NAME FILE | import FILE\n";
    return kUsage;
}

}  // namespace

const char* MacroUsage() {
    return "usage: ravo-tkl-cli macro list | new [NAME] | export NAME FILE | import FILE\n"
           "\n"
           "The keyboard's macro library in the user folder:\n"
           "  list                the macros, one a line: index, name, number of actions\n"
           "  new [NAME]          a new macro without actions (named NAME, or macro_N)\n"
           "  export NAME FILE    writes the macro NAME to FILE\n"
           "  import FILE         adds the macro file FILE as a new macro\n";
}

int RunMacro(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No verb at all prints usage before the user folder is touched.
    if (args.empty())
        return Usage(err);
    MacroLibrary library(DeviceUserFolder("keyboard"));
    QString error;
    if (!library.Load(&error)) {
        err << "macro list unreadable: " << error.toStdString() << "\n";
        return kFailed;
    }
    const std::string& verb = args[0];
    if (verb == "list" && args.size() == 1) {
        for (int i = 0; i < library.Count(); ++i) {
            // Each macro is read in full only to print its event count next to its name.
            const MacroContent content = library.Read(i);
            out << i << "\t" << library.Entries()[static_cast<size_t>(i)].name.toStdString() << "\t"
                << content.events.size() << "\n";
        }
        return kOk;
    }
    if (verb == "new" && args.size() <= 2) {
        QString name;
        // Without NAME an empty QString is passed, leaving the name to Create; the chosen name
        // comes back in name.
        switch (library.Create(&name, &error, {}, args.size() == 2 ? Text(args[1]) : QString())) {
            case MacroLibrary::Result::Done:
                out << name.toStdString() << "\n";
                return kOk;
            case MacroLibrary::Result::Full:
                err << "the keyboard holds at most " << kMaxMacros << " macros\n";
                return kFailed;
            // A blank name counts as a usage error (exit 2), unlike the other refusals.
            case MacroLibrary::Result::Blank:
                err << "a macro name is not blank\n";
                return kUsage;
            case MacroLibrary::Result::Duplicate:
                err << "a macro called \"" << args[1] << "\" exists already\n";
                return kFailed;
            // Any other result is reported with the library's error text.
            default:
                err << "no new macro: " << error.toStdString() << "\n";
                return kFailed;
        }
    }
    if (verb == "export" && args.size() == 3) {
        // A negative index means no macro has that exact name, and nothing is written.
        const int index = library.IndexOfName(Text(args[1]));
        if (index < 0) {
            err << "no macro called \"" << args[1] << "\"\n";
            return kFailed;
        }
        if (library.Export(index, Text(args[2]), &error) != MacroLibrary::Result::Done) {
            err << "not exported: " << error.toStdString() << "\n";
            return kFailed;
        }
        return kOk;
    }
    if (verb == "import" && args.size() == 2) {
        QString name;
        // Only Full gets its own message; every other failure reports the error text that Import
        // filled in.
        switch (library.Import(Text(args[1]), &name, &error)) {
            case MacroLibrary::Result::Done:
                out << name.toStdString() << "\n";
                return kOk;
            case MacroLibrary::Result::Full:
                err << "the keyboard holds at most " << kMaxMacros << " macros\n";
                return kFailed;
            default:
                err << "not imported: " << error.toStdString() << "\n";
                return kFailed;
        }
    }
    // Unknown verbs and known verbs with the wrong number of arguments both end here.
    return Usage(err);
}

}  // namespace ravo::cli
