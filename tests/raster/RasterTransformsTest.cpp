// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterTransforms.h"

#include <gtest/gtest.h>

namespace {

/// Moves every point by (+0.5, -1.25) and counts its preparations.
class Shift : public TTransformation {
  public:
    std::string ClassName() const override { return "Shift"; }
    // Counted so the tests can tell how often the point forms ask for the mapping to be prepared.
    void PrepareMapping() override { ++prepared; }
    // Shift supplies only this float mapping, and the integer, fixed and point forms of the base
    // class all reach it.
    TFloatPoint InverseMapFloat(float x, float y) override { return {x + 0.5f, y - 1.25f}; }
    int prepared = 0;
};

TEST(Transformation, BaseFormsReportWhatIsMissing)
{
    // The bare base class maps nothing itself: both directions throw, while its bounds pass
    // through unchanged.
    TTransformation base;
    try {
        base.InverseMapInt(1, 2);
        FAIL();
    } catch (const ETransformNotImplemented& e) {
        EXPECT_STREQ(e.what(), "Reverse transformation is not implemented in TTransformation.");
    }
    try {
        base.ForwardMapFixedPoint({0, 0});
        FAIL();
    } catch (const ETransformNotImplemented& e) {
        EXPECT_STREQ(e.what(), "Forward transformation is not implemented in TTransformation.");
    }
    EXPECT_TRUE(base.HasMappedBounds());
    EXPECT_EQ(base.MappedBounds({1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
}

TEST(Transformation, IntegerAndFixedFormsBuildOnTheFloatForm)
{
    Shift shift;
    // Fixed values carry 16 fraction bits, so 0x10000 is 1; shifted, 1.5 is 0x18000 and -1.25 is
    // -0x14000.
    EXPECT_EQ(shift.InverseMapFixed(0x10000, 0), (TFixedPoint{0x18000, -0x14000}));
    // 1.5 rounds down (an exact half), -1.25 to -1.
    EXPECT_EQ(shift.InverseMapInt(1, 0), (TPoint{1, -1}));
    // The y value, 3 - 1.25 = 1.75, rounds to 2.
    EXPECT_EQ(shift.InverseMapInt(-3, 3), (TPoint{-3, 2})); // -2.5 rounds down to -3
}

TEST(Transformation, PointFormsPrepareOncePerChange)
{
    Shift shift;
    EXPECT_FALSE(shift.IsPrepared());
    shift.InverseMapPoint({0, 0});
    shift.InverseMapFloatPoint({0, 0});
    // Two point calls in a row prepare the mapping only once.
    EXPECT_EQ(shift.prepared, 1);
    EXPECT_TRUE(shift.IsPrepared());
    int notified = 0;
    shift.OnChange = [&](TPersistent*) { ++notified; };
    // Changed() both drops the prepared state and calls OnChange.
    shift.Changed();
    EXPECT_FALSE(shift.IsPrepared());
    EXPECT_EQ(notified, 1);
    shift.InverseMapFixedPoint({0, 0});
    // After a change, the next point form prepares the mapping again.
    EXPECT_EQ(shift.prepared, 2);
}

} // namespace
