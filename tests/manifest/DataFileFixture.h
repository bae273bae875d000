// The built "Tarvolin.dta", opened read-only at the head of an otherwise empty chain.
#pragma once

#include "QRResourceChain.h"
#include "../support/QRResourceFileAtPath.h"

#include <gtest/gtest.h>

#include <memory>

// Opens the file at the head of a reset chain; failures are recorded in the running test.
inline std::unique_ptr<TQRResourceFile> QROpenDataFile()
{
    QRResetResourceChain();
    auto data = QROpenResourceFileAtPath(QR_DATA_FILE);
    EXPECT_TRUE(data->IsOnChain()) << QR_DATA_FILE << ": " << std::hex << data->GetOpenError();
    return data;
}

class TDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fData = QROpenDataFile();
        ASSERT_TRUE(fData->IsOnChain());
    }
    void TearDown() override { fData.reset(); }

    std::unique_ptr<TQRResourceFile> fData;
};
