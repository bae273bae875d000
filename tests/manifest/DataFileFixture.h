// The built "Tarvolin.dta", opened read-only at the head of an otherwise empty chain.
#pragma once

#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRString.h"

#include <gtest/gtest.h>

#include <memory>

class TDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QRResetResourceChain();
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        ASSERT_EQ(file->SetFullPath(TQRHeapString(QR_DATA_FILE), false), kQRNoError);
        fData = std::make_unique<TQRResourceFile>(file.Get(), false, false);
        ASSERT_TRUE(fData->IsOnChain()) << QR_DATA_FILE << ": " << std::hex << fData->GetOpenError();
    }
    void TearDown() override { fData.reset(); }

    std::unique_ptr<TQRResourceFile> fData;
};
