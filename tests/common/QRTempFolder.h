// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include "QRFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TQRTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrtest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Canonical, so that resolved paths compare equal to it.
        fRoot = std::filesystem::canonical(pattern).string() + "/";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }

    // A path under the folder, in the system's form (the same bytes for ASCII names).
    std::string At(const std::string& relative) const { return fRoot + relative; }
    TQRHeapString Native(const std::string& relative) const { return TQRHeapString(At(relative).c_str()); }

    void Put(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::create_directories(std::filesystem::path(At(relative)).parent_path());
        std::ofstream(At(relative), std::ios::binary) << contents;
    }
    std::string Get(const std::string& relative) const
    {
        std::ifstream in(At(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A file object on a path under the folder.
    TQRCountedPtr<TQRFileBase> File(const std::string& relative, bool folder = false) const
    {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        file->SetPath(Native(relative), folder);
        return file;
    }

    std::string fRoot;
};
