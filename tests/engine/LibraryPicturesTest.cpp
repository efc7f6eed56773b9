// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryPictures.h"

#include "PictureFile.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "cells/CellFitting.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace {

// Pictures within the decode limit are decoded whole, so their fitted pixels are
// exactly those of a full decode fitted to the cell.
TEST(PreparePicture, OrdinaryPicturesGiveThePixelsOfAFullDecode)
{
    TempFolder folder;
    const std::string path = folder.File("Noise.jpg");
    ASSERT_EQ(SaveJpeg(MakeNoise(640, 480), path, 90), "");
    Bitmap24 whole;
    ASSERT_TRUE(LoadAnyFile(path, whole).Loaded());
    for (const PictureFitting fitting :
         {PictureFitting{16, 16, false, true}, PictureFitting{24, 12, false, true},
          PictureFitting{16, 16, false, false}}) {
        SCOPED_TRACE(std::to_string(fitting.cellWidth) + " x " +
                     std::to_string(fitting.cellHeight));
        DecodeMemory memory(1 << 20);
        const PreparedPicture prepared = PreparePicture(path, fitting, &memory);
        ASSERT_EQ(prepared.state, PreparedPicture::State::Ready) << prepared.error;
        EXPECT_EQ(prepared.picture,
                  fitting.fit ? FitToCell(whole, fitting.cellWidth, fitting.cellHeight) : whole);
    }
}

TEST(DecodeMemory, HoldsBackWhatDoesNotFitAndLetsAnOversizedPictureGoAlone)
{
    DecodeMemory memory(100);
    memory.Acquire(60);
    std::atomic<bool> second{false};
    std::thread waiting([&] {
        memory.Acquire(60);
        second = true;
    });
    // 60 + 60 exceeds the capacity: the second picture must wait for the first (the
    // pause only gives it the chance to go wrong).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(second);
    memory.Release(60);
    waiting.join();
    EXPECT_TRUE(second);
    memory.Release(60);

    // Nothing in use: even a picture larger than the whole capacity goes ahead.
    memory.Acquire(500);
    memory.Release(500);
}

// The caller hears from PreparePictures while a batch is being decoded, and a "stop"
// leaves the pictures not yet begun undone instead of waiting for the whole batch.
TEST(PreparePictures, StopsSoonAfterTheCallerSaysSo)
{
    TempFolder folder;
    const std::string path = folder.File("Large.jpg");
    ASSERT_EQ(SaveJpeg(MakeNoise(1600, 1200), path, 90), "");
    const std::vector<std::string> paths(64, path);
    int calls = 0;
    const std::vector<PreparedPicture> prepared = PreparePictures(paths, {8, 8, false, true}, [&] {
        ++calls;
        return false;
    });
    EXPECT_GE(calls, 1);
    const auto pending = std::count_if(prepared.begin(), prepared.end(), [](const auto& p) {
        return p.state == PreparedPicture::State::Pending;
    });
    EXPECT_GT(pending, 0);
    for (const PreparedPicture& p : prepared)
        EXPECT_NE(p.state, PreparedPicture::State::Unreadable);
}

// Out of memory while the caller pumps messages: the exception leaves only once the
// pictures in progress have ended, for they write to the call's own state.
TEST(PreparePictures, AThrowingCallerEndsThePicturesInProgressFirst)
{
    TempFolder folder;
    const std::string path = folder.File("Large.jpg");
    ASSERT_EQ(SaveJpeg(MakeNoise(1600, 1200), path, 90), "");
    auto paths = std::make_unique<std::vector<std::string>>(64, path);
    EXPECT_THROW(
        PreparePictures(*paths, {8, 8, false, true}, []() -> bool { throw std::bad_alloc(); }),
        std::bad_alloc);
    // Pictures still in progress would now read freed paths.
    paths.reset();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
