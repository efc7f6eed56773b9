// SPDX-License-Identifier: GPL-3.0-or-later
// Saved pictures carry the print density they were made for, read back by Qt's own
// readers, so that a result opens at the print size the user chose.
#include "PictureFile.h"

#include "TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(SavedPictures, CarryThePrintDensity)
{
    TempFolder folder;
    const Bitmap24 picture(24, 16, Rgb8{90, 120, 150});
    // Dots per metre as Qt reports them, within one of dpi / 0.0254 (readers round
    // differently). An unspecified JFIF density reads as 0; a BMP without a chosen
    // density says 72 dpi.
    const struct {
        int dotsPerInch;
        double jpegDotsPerMetre, bmpDotsPerMetre;
    } cases[] = {{0, 0, 2835}, {50, 1968.5, 1968.5}, {300, 11811, 11811}, {1200, 47244, 47244}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dotsPerInch);
        const std::string jpeg = folder.File("density.jpg"), bmp = folder.File("density.bmp");
        ASSERT_EQ(SaveJpeg(picture, jpeg, 90, {}, c.dotsPerInch), "");
        ASSERT_EQ(SaveBmp(picture, bmp, c.dotsPerInch), "");
        const QImage savedJpeg(QString::fromStdString(jpeg));
        const QImage savedBmp(QString::fromStdString(bmp));
        ASSERT_FALSE(savedJpeg.isNull());
        ASSERT_FALSE(savedBmp.isNull());
        if (c.dotsPerInch > 0) {
            EXPECT_NEAR(savedJpeg.dotsPerMeterX(), c.jpegDotsPerMetre, 1);
            EXPECT_NEAR(savedJpeg.dotsPerMeterY(), c.jpegDotsPerMetre, 1);
        }
        EXPECT_NEAR(savedBmp.dotsPerMeterX(), c.bmpDotsPerMetre, 1);
        EXPECT_NEAR(savedBmp.dotsPerMeterY(), c.bmpDotsPerMetre, 1);
        EXPECT_EQ(savedBmp.pixel(3, 3), qRgb(90, 120, 150));
    }
}

} // namespace
