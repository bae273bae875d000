// A temporary folder that stands for the user's home: $HOME is its "home" folder and
// $XDG_CONFIG_HOME its "config" folder (not made), for the length of each test.
#pragma once

#include "common/QRTempFolder.h"
#include "support/QRScopedEnv.h"

#include <filesystem>
#include <memory>

class TGWHomeFolder : public TQRTempFolder {
protected:
    void SetUp() override
    {
        TQRTempFolder::SetUp();
        std::filesystem::create_directories(At("home"));
        fHome = std::make_unique<TQRScopedEnv>("HOME", At("home").c_str());
        fConfig = std::make_unique<TQRScopedEnv>("XDG_CONFIG_HOME", At("config").c_str());
    }
    void TearDown() override
    {
        fConfig.reset();
        fHome.reset();
        TQRTempFolder::TearDown();
    }

private:
    std::unique_ptr<TQRScopedEnv> fHome;
    std::unique_ptr<TQRScopedEnv> fConfig;
};
