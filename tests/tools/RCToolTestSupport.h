// What the resource compiler's tests share: a scratch folder, the compiler's command line run
// in-process, and source folders written from texts.
#pragma once

#include "RCCommands.h"
#include "RCSha256.h"
#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::string TRCSha256Text(const char* bytes, size_t count)
{
    return TRCSha256::HexDigest(reinterpret_cast<const uint8*>(bytes), count);
}

struct TRCRun {
    int status = 0;
    std::string out;
    std::string err;
};

class TRCToolTest : public QRResourceTest::TScratch {
protected:
    TRCRun Run(const std::vector<std::string>& arguments) const
    {
        std::ostringstream out, err;
        TRCRun run;
        run.status = RCMain(arguments, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    // Writes each (file, text) under the folder, builds it into out and answers the run.
    TRCRun BuildFrom(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
                     const std::string& out) const
    {
        std::filesystem::create_directories(At(folder));
        for (const auto& [name, text] : files)
            Put(folder + "/" + name, text);
        return Run({"build", At(folder), At(out)});
    }

    std::string List(const std::string& file) const
    {
        TRCRun run = Run({"list", At(file)});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    // Unpacks the file and builds the sources again; the rebuilt file's listing.
    std::string RoundTrip(const std::string& file, const std::string& stem) const
    {
        TRCRun unpack = Run({"unpack", At(file), At(stem + "-src")});
        EXPECT_EQ(unpack.status, 0) << unpack.err;
        TRCRun build = Run({"build", At(stem + "-src"), At(stem + "-rebuilt.rsr")});
        EXPECT_EQ(build.status, 0) << build.err;
        return List(stem + "-rebuilt.rsr");
    }
};
