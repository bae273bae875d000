#include "QRException.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(QRMemMgr, ZeroBytesAnswerNullWithoutError)
{
    int32 before = QRMemMgr::GetLastError();
    EXPECT_EQ(QRMemMgr::Allocate(0), nullptr);
    EXPECT_EQ(QRMemMgr::New(0), nullptr);
    EXPECT_EQ(QRMemMgr::GetLastError(), before);
}

TEST(QRMemMgr, InjectedFailureThrowsNoMemory)
{
    QRMemMgr::FailAllocation(1);
    try {
        QRMemMgr::Allocate(10);
        FAIL() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrNoMemory);
        EXPECT_STREQ(e.GetFile(), "");
        EXPECT_EQ(e.GetLine(), 0);
    }
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory);
    void* block = QRMemMgr::Allocate(10);
    EXPECT_NE(block, nullptr);
    QRMemMgr::Free(block);
}
