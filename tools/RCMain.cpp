/*
 * Runs one command of the resource compiler per call and turns its outcome into an exit status: 0
 * for success, 1 for a command that failed, 2 for arguments that match no command. RCMain picks
 * the command by its first word and the number of arguments; the command gathers its resources
 * into a vector, writes errors to err and returns the status. Listing and unpacking share one
 * sorted read, and the unpacking's search for duplicates depends on that order. The resource chain
 * is reset before a command and the open file registry freed after it, also when a TQRException
 * ended the command.
 */
#include "RCCommands.h"
#include "RCResourceIO.h"
#include "RCText.h"

#include "QRException.h"
#include "QRResourceChain.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kUsage =
    "usage: tarvolin-rc build SRC_DIR OUT_FILE   compile the .dsrc sources of a folder;\n"
    "                                             OUT_FILE ends in .rsr or .dta\n"
    "       tarvolin-rc list FILE                one line per resource of a resource file\n"
    "       tarvolin-rc unpack FILE DIR          write sources that build the file again\n"
    "       tarvolin-rc --help                   this text\n"
    "The source form is described in data/README.md.\n";

void Print(std::ostream& err, const TRCDiagnostics& diagnostics)
{
    for (const std::string& message : diagnostics.GetMessages())
        err << message << "\n";
}

int Build(const std::string& folder, const std::string& output, std::ostream& err)
{
    TRCDiagnostics diagnostics;
    std::vector<TRCSourceResource> sources;
    bool good = RCCompileFolder(folder, diagnostics, sources);
    // Printed before the result is looked at, so that messages of a compile that succeeded reach
    // the user too.
    Print(err, diagnostics);
    if (!good)
        return 1;
    std::vector<TRCResource> resources(sources.begin(), sources.end());
    std::string error;
    if (!RCWriteResourceFile(output, resources, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    return 0;
}

// The file's resources in the listing's order.
bool ReadSorted(const std::string& path, std::vector<TRCResource>& resources, std::ostream& err)
{
    std::string error;
    if (!RCReadResourceFile(path, resources, error)) {
        err << "error: " << error << "\n";
        return false;
    }
    // Stable, so resources that compare equal stay in the order they were read.
    std::stable_sort(resources.begin(), resources.end(), RCResourceOrder);
    return true;
}

int List(const std::string& path, std::ostream& out, std::ostream& err)
{
    std::vector<TRCResource> resources;
    if (!ReadSorted(path, resources, err))
        return 1;
    for (const TRCResource& resource : resources)
        out << RCListLine(resource) << "\n";
    return 0;
}

// A (type, id) twice cannot be given back: the core refuses to add the second. (A stored
// changed bit needs no check: the core clears it as it reads the map.)
bool CanRebuild(const std::string& path, const std::vector<TRCResource>& resources, std::ostream& err)
{
    // Only neighbours are compared, which is why the list must come from ReadSorted. The loop goes
    // on after a hit, so one run names each repeated pair; a list of none or one passes.
    bool good = true;
    for (size_t i = 1; i < resources.size(); ++i) {
        const TRCResource& resource = resources[i];
        if (resources[i - 1].type == resource.type && resources[i - 1].id == resource.id) {
            err << "error: " << path << ": " << RCDescribe(resource)
                << " is in the file twice; a resource file built from sources holds each type and id once\n";
            good = false;
        }
    }
    return good;
}

int Unpack(const std::string& path, const std::string& folder, std::ostream& err)
{
    std::vector<TRCResource> resources;
    // Both checks come before the folder is touched: a file that cannot be rebuilt leaves nothing
    // on disk.
    if (!ReadSorted(path, resources, err) || !CanRebuild(path, resources, err))
        return 1;
    std::error_code failure;
    std::filesystem::path dir(folder);
    if (std::filesystem::exists(dir, failure) &&
        (!std::filesystem::is_directory(dir, failure) || !std::filesystem::is_empty(dir, failure))) {
        err << "error: " << folder << ": the folder for the sources must be empty or not exist\n";
        return 1;
    }
    // For a folder that exists and is empty this does nothing and reports no error.
    std::filesystem::create_directories(dir, failure);
    if (failure) {
        err << "error: " << folder << ": cannot create the folder: " << failure.message() << "\n";
        return 1;
    }
    for (const TRCResource& resource : resources) {
        std::filesystem::path file = dir / RCUnpackFileName(resource);
        std::ofstream out(file, std::ios::binary);
        out << RCUnpackSource(resource);
        // Closing writes out what is still buffered, so the one test after it covers a failed
        // open, write or flush. The first failure ends the command, and the files written before
        // it stay.
        out.close();
        if (!out) {
            err << "error: " << file.string() << ": cannot write the file\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int RCMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // The compiler opens only its own files.
    QRResetResourceChain();
    // Stays 2 unless a command runs, help is asked for or an exception is caught.
    int status = 2;
    const std::string command = arguments.empty() ? "" : arguments[0];
    try {
        if (command == "build" && arguments.size() == 3)
            status = Build(arguments[1], arguments[2], err);
        else if (command == "list" && arguments.size() == 2)
            status = List(arguments[1], out, err);
        else if (command == "unpack" && arguments.size() == 3)
            status = Unpack(arguments[1], arguments[2], err);
        else if (command == "--help" && arguments.size() == 1) {
            out << kUsage;
            status = 0;
        } else {
            err << kUsage;
        }
    } catch (const TQRException& e) {
        // Without memory (the one failure that throws) a command stops with its reason.
        err << "error: " << RCCodeText(e.GetCode()) << "\n";
        status = 1;
    }
    QRFreeOpenFileRegistry();
    return status;
}
