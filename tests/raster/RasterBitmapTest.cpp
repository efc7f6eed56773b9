// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include "TempFolder.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

/// Counts every notification a bitmap sends.
struct Listener {
    // One counter for each handler, plus every reported rectangle kept in the order it came.
    int changes = 0, resizes = 0, handles = 0;
    std::vector<TRect> areas;

    // The handlers capture `this`, so the Listener has to outlive every notification the bitmap
    // can send; each test declares it so.
    void Attach(TBitmap32& bitmap)
    {
        bitmap.OnChange = [this](TPersistent*) { ++changes; };
        bitmap.OnResize = [this](TPersistent*) { ++resizes; };
        bitmap.OnHandleChanged = [this](TPersistent*) { ++handles; };
        bitmap.OnAreaChanged = [this](TBitmap32&, const TRect& area, std::uint32_t info) {
            // Each area reported in these tests is expected as a plain rectangle.
            EXPECT_EQ(info, AreaInfoRect);
            areas.push_back(area);
        };
    }
};

/// A bitmap of `width` x `height` whose pixel i holds `first` + i.
std::unique_ptr<TBitmap32> Numbered(int width, int height, TColor32 first = 0xFF000000)
{
    auto bitmap = std::make_unique<TBitmap32>();
    bitmap->SetSize(width, height);
    // Pixels run row-major, so in Numbered(3, 2) the pixel at (0, 1) holds first + 3.
    for (int i = 0; i < width * height; ++i)
        bitmap->PixelData()[i] = first + TColor32(i);
    return bitmap;
}

std::vector<TColor32> Pixels(const TBitmap32& bitmap)
{
    return {bitmap.PixelData(), bitmap.PixelData() + bitmap.Width() * bitmap.Height()};
}

TEST(Bitmap32, StartsEmptyWithTheDefaults)
{
    TBitmap32 bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelData(), nullptr);
    EXPECT_EQ(bitmap.MasterAlpha(), 255u);
    EXPECT_EQ(bitmap.OuterColor, 0u);
    EXPECT_EQ(bitmap.DrawMode(), dmOpaque);
    EXPECT_EQ(bitmap.CombineMode(), cmBlend);
    EXPECT_EQ(bitmap.WrapMode(), wmClamp);
    EXPECT_EQ(bitmap.ResamplerClassName(), "TNearestResampler");
    // A name that differs only in case is refused like an unknown one, and a refused name leaves
    // the resampler that was already set.
    bitmap.SetResamplerClassName("tnearestresampler"); // names are exact
    bitmap.SetResamplerClassName("TLinearResampler");
    EXPECT_EQ(bitmap.ResamplerClassName(), "TLinearResampler");
    bitmap.SetResamplerClassName("TNoSuchResampler");
    EXPECT_EQ(bitmap.ResamplerClassName(), "TLinearResampler");
}

TEST(Bitmap32, SetSizeReallocatesOnlyForANewSize)
{
    TBitmap32 bitmap;
    Listener listener;
    listener.Attach(bitmap);
    // A negative width becomes 0 while the height stays 10; a bitmap with no width counts as
    // empty, and the call reports true because the size changed.
    EXPECT_TRUE(bitmap.SetSize(-5, 10));
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 10);
    EXPECT_TRUE(bitmap.Empty());
    // Asking for the same size again reports false and sends nothing, so each counter stays at 1.
    EXPECT_FALSE(bitmap.SetSize(-5, 10));
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.resizes, 1);
    EXPECT_EQ(listener.handles, 1);

    bitmap.SetSize(3, 2);
    bitmap.Clear(0x11223344);
    // An unchanged size keeps the pixels and leaves the clip at the full bounds.
    EXPECT_FALSE(bitmap.SetSize(3, 2));
    EXPECT_EQ(Pixels(bitmap), std::vector<TColor32>(6, 0x11223344));
    EXPECT_EQ(bitmap.ClipRect(), RectOf(0, 0, 3, 2));
    EXPECT_FALSE(bitmap.IsClipped());
}

TEST(Bitmap32, RefusesSizesPastTheLimits)
{
    TBitmap32 bitmap;
    bitmap.SetSize(2, 2);
    // A side past the limit throws, and the bitmap is left empty with an empty clip, not at its
    // previous 2 x 2.
    EXPECT_THROW(bitmap.SetSize(Bitmap24::kMaxSide + 1, 1), ERasterError);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.ClipRect(), TRect{});
}

TEST(Bitmap32, UpdatesHoldBackOnChangeAndTheAreas)
{
    auto bitmap = Numbered(4, 4);
    Listener listener;
    listener.Attach(*bitmap);
    // Inside BeginUpdate/EndUpdate neither OnChange nor any area goes out, not even when EndUpdate
    // closes the update; the later Changed sends one change and one area covering the whole
    // bitmap.
    bitmap->BeginUpdate();
    bitmap->Clear(0);
    bitmap->FillRectClipped(0, 0, 2, 2, 1);
    bitmap->SetAlphaAll(7);
    bitmap->EndUpdate();
    EXPECT_EQ(listener.changes, 0);
    EXPECT_TRUE(listener.areas.empty());
    bitmap->Changed();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.areas, std::vector<TRect>{RectOf(0, 0, 4, 4)});
    // SetAlphaAll replaces only the top byte: (1, 1) keeps the 1 from the fill, and (3, 3) keeps
    // the 0 from Clear.
    EXPECT_EQ(bitmap->PixelAt(1, 1), 0x07000001u);
    EXPECT_EQ(bitmap->PixelAt(3, 3), 0x07000000u);
}

TEST(Bitmap32, FillsAreClippedButAlwaysReported)
{
    auto bitmap = Numbered(4, 3);
    bitmap->Clear(0);
    bitmap->SetClipRect(RectOf(1, 1, 3, 3));
    EXPECT_TRUE(bitmap->IsClipped());
    Listener listener;
    listener.Attach(*bitmap);

    // A fill that covers nothing reports its rectangle as given.
    bitmap->FillRectClipped(2, 0, 2, 3, 9); // no width: nothing filled, still reported
    // Clipped to (1, 1, 3, 3) this fill covers only (1, 1), pixel 5 of the 4-wide bitmap, and
    // reports the clipped rectangle; the next fill lies wholly outside and reports its own
    // rectangle.
    bitmap->FillRectClipped(-5, -5, 2, 2, 5);
    bitmap->FillRectClippedRect(RectOf(10, 10, 12, 12), 6); // outside the clip
    EXPECT_EQ(listener.areas,
              (std::vector<TRect>{RectOf(2, 0, 2, 3), RectOf(1, 1, 2, 2), RectOf(10, 10, 12, 12)}));
    EXPECT_EQ(Pixels(*bitmap), (std::vector<TColor32>{0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}));

    // The clip (1, 1)-(3, 3) holds pixels 5, 6, 9 and 10, the only ones Clear writes.
    bitmap->Clear(8); // clipped: only the clip rectangle
    EXPECT_EQ(Pixels(*bitmap), (std::vector<TColor32>{0, 0, 0, 0, 0, 8, 8, 0, 0, 8, 8, 0}));

    TBitmap32 empty;
    Listener quiet;
    quiet.Attach(empty);
    // Clearing a bitmap with no pixels sends neither a change nor an area.
    empty.Clear(1);
    EXPECT_EQ(quiet.changes + int(quiet.areas.size()), 0);
}

TEST(Bitmap32, ClipRectStaysInsideTheBounds)
{
    TBitmap32 bitmap;
    bitmap.SetSize(10, 8);
    // The clip is cut to the bounds (0, 0, 10, 8); its fixed form scales each edge by 65536 (2
    // becomes 0x20000) and its 256 form by 256 (2 becomes 512).
    bitmap.SetClipRect(RectOf(-5, 2, 4, 20));
    EXPECT_EQ(bitmap.ClipRect(), RectOf(0, 2, 4, 8));
    EXPECT_EQ(bitmap.ClipRectFixed(), FixedRectOf(0, 0x20000, 0x40000, 0x80000));
    EXPECT_EQ(bitmap.ClipRect256(), RectOf(0, 512, 1024, 2048));
    // A clip that misses the bitmap becomes the empty rectangle, which counts as clipped because
    // it differs from the bounds.
    bitmap.SetClipRect(RectOf(20, 20, 30, 30));
    EXPECT_EQ(bitmap.ClipRect(), TRect{});
    EXPECT_TRUE(bitmap.IsClipped());
    bitmap.ClipToBounds();
    EXPECT_FALSE(bitmap.IsClipped());
}

TEST(Bitmap32, MeasuringReportsWithoutTouchingPixels)
{
    auto bitmap = Numbered(2, 2);
    Listener listener;
    listener.Attach(*bitmap);
    std::vector<TRect> measured;
    // While measuring, each operation reports its area to this callback and writes no pixels,
    // whatever the update count.
    bitmap->StartMeasure(
        [&](TBitmap32&, const TRect& area, std::uint32_t) { measured.push_back(area); });
    bitmap->BeginUpdate(); // measuring reports even inside an update
    bitmap->Clear(0);
    bitmap->SetAlphaAll(0);
    bitmap->FillRectClippedRect(RectOf(0, 0, 1, 1), 0);
    bitmap->EndUpdate();
    bitmap->StopMeasure();
    EXPECT_EQ(Pixels(*bitmap),
              (std::vector<TColor32>{0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003}));
    EXPECT_EQ(measured,
              (std::vector<TRect>{RectOf(0, 0, 2, 2), RectOf(0, 0, 2, 2), RectOf(0, 0, 1, 1)}));
    // Measuring sends no OnChange; the Changed call afterwards delivers the one area the listener
    // had kept back.
    EXPECT_EQ(listener.changes, 0);
    bitmap->Changed();
    EXPECT_EQ(listener.areas.size(), 1u); // the kept event is back
}

TEST(Bitmap32, AssignsOtherBitmapsWithTheirSettings)
{
    auto source = Numbered(3, 2, 0x80000000);
    source->SetDrawMode(dmBlend);
    source->SetMasterAlpha(100);
    source->OuterColor = 0x12345678;
    source->SetResamplerClassName("TDraftResampler");
    TBitmap32 target;
    Listener listener;
    listener.Attach(target);
    // Pixels and the draw mode, master alpha, outer colour and resampler all come across together
    // under a single change.
    target.Assign(source.get());
    EXPECT_EQ(Pixels(target), Pixels(*source));
    EXPECT_EQ(target.DrawMode(), dmBlend);
    EXPECT_EQ(target.MasterAlpha(), 100u);
    EXPECT_EQ(target.OuterColor, 0x12345678u);
    EXPECT_EQ(target.ResamplerClassName(), "TDraftResampler");
    EXPECT_EQ(listener.changes, 1); // one notification for the whole assignment

    // Assigning nothing empties the bitmap; an unrelated type throws, and the update count is 0
    // again afterwards, so no update is left open.
    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
    TThreadPersistent unrelated;
    EXPECT_THROW(target.Assign(&unrelated), EConvertError);
    EXPECT_EQ(target.UpdateCount(), 0);
}

TEST(Bitmap32, AssignsPicturesByTheAlphaRules)
{
    Bitmap24 picture(3, 1);
    picture.SetPixel(0, 0, {10, 20, 30});
    picture.SetPixel(1, 0, {255, 0, 255});
    picture.SetPixel(2, 0, {255, 0, 254});
    TBitmap32 bitmap;
    // Each RGB pixel becomes an opaque 0xFFRRGGBB pixel.
    bitmap.Assign(picture);
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{0xFF0A141E, 0xFFFF00FF, 0xFFFF00FE}));
    // With a transparent colour, only an exact match loses its alpha and keeps its colour; (255,
    // 0, 254) is one step away and stays opaque.
    bitmap.Assign(picture, Rgb8{255, 0, 255});
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{0xFF0A141E, 0x00FF00FF, 0xFFFF00FE}));

    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00102030);
    image.setPixel(1, 0, 0x80FFFFFF);
    // ARGB pixels, alpha included, come across unchanged, and ToImage gives them back the same
    // way; a null image empties the bitmap.
    bitmap.Assign(image);
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{0x00102030, 0x80FFFFFF}));
    EXPECT_EQ(bitmap.ToImage().pixel(1, 0), 0x80FFFFFFu);
    bitmap.Assign(QImage());
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap32, SavedBmpKeepsTheAlphaThroughLoading)
{
    TempFolder folder;
    const std::vector<TColor32> pixels = {0x00FFFFFF, 0xFF000000, 0x00123456,
                                          0xFF654321, 0x80808080, 0x01020304};
    TBitmap32 saved;
    saved.SetSize(3, 2);
    std::copy(pixels.begin(), pixels.end(), saved.PixelData());
    const std::string file = folder.File("alpha.png"); // BMP whatever the extension
    ASSERT_EQ(saved.SaveBitmapFile(file), "");
    QFile written(QString::fromStdString(file));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // 54 header bytes, then 3 x 2 pixels of 4 bytes; 12-byte rows need no padding.
    ASSERT_EQ(bytes.size(), 54 + 24);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(bytes[28], 32);         // bits per pixel
    EXPECT_EQ(bytes[54 + 12 + 3], 0); // bottom-up: first stored row is row 1; its alpha 0

    const std::string bmp = folder.File("alpha.bmp");
    ASSERT_EQ(saved.SaveBitmapFile(bmp), "");
    TBitmap32 loaded;
    ASSERT_EQ(loaded.LoadBitmapFile(bmp), "");
    EXPECT_EQ(loaded.Width(), 3);
    // Alpha 0, 0x80 and 0x01 all come back exactly as they were saved.
    EXPECT_EQ(Pixels(loaded), pixels);

    // An empty bitmap has nothing to save and returns an error text.
    EXPECT_NE(TBitmap32().SaveBitmapFile(folder.File("empty.bmp")), "");
}

TEST(Bitmap32, LoadsOtherPicturesOpaqueAndIconsWithCoverage)
{
    TempFolder folder;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0xFF102030);
    image.setPixel(1, 0, 0x00102030);
    ASSERT_TRUE(image.save(QString::fromStdString(folder.File("two.png"))));
    TBitmap32 bitmap;
    // Nothing is shown for this: the PNG's transparent pixel has to come back as opaque white.
    ASSERT_EQ(bitmap.LoadBitmapFile(folder.File("two.png")), "");
    // Drawn onto white like every loaded picture, then opaque.
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{0xFF102030, 0xFFFFFFFF}));

    QImageWriter icoWriter(QString::fromStdString(folder.File("two.ico")), "ico");
    // Runs only where the Qt build can write ICO; the icon keeps its coverage, so the transparent
    // pixel reads as white with alpha 0.
    if (icoWriter.canWrite() && icoWriter.write(image)) {
        ASSERT_EQ(bitmap.LoadBitmapFile(folder.File("two.ico")), "");
        EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{0xFF102030, 0x00FFFFFF}));
    }

    // A missing or unknown file leaves the bitmap as it was.
    EXPECT_NE(bitmap.LoadBitmapFile(folder.File("missing.bmp")), "");
    // A file that is not a picture also returns an error, and the bitmap keeps its width of 2.
    EXPECT_NE(bitmap.LoadBitmapFile(folder.File("notes.txt")), "");
    EXPECT_EQ(bitmap.Width(), 2);
}

TEST(Bitmap32, LoadsAMetafileOpaqueWhereItDrawsAndTransparentElsewhere)
{
    TempFolder folder;
    const std::string file = folder.File("bands.WMF");
    // A red band (red like the second background the drawing is tried on), two blue
    // bands, and undrawn columns between them.
    const std::vector<std::uint8_t> bytes =
        MakeWmf({{0, 25, {255, 0, 0}}, {25, 50, {0, 0, 255}}, {90, 100, {0, 0, 255}}});
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TBitmap32 bitmap;
    // A build without metafile support reports that in the error text, and the test is skipped
    // rather than failed.
    const std::string error = bitmap.LoadBitmapFile(file);
    if (error.find("not supported by this build") != std::string::npos)
        GTEST_SKIP() << error;
    ASSERT_EQ(error, "");
    ASSERT_EQ(bitmap.Width(), 100);
    ASSERT_EQ(bitmap.Height(), 100);
    EXPECT_EQ(bitmap.PixelAt(10, 50), 0xFFFF0000u);
    EXPECT_EQ(bitmap.PixelAt(40, 50), 0xFF0000FFu);
    // Column 70 lies in the undrawn gap between 50 and 90 and reads as transparent white in the
    // top and bottom rows alike, while the red band stays opaque although it matches a background
    // colour.
    EXPECT_EQ(bitmap.PixelAt(70, 0), 0x00FFFFFFu);
    EXPECT_EQ(bitmap.PixelAt(70, 99), 0x00FFFFFFu);
    EXPECT_EQ(bitmap.PixelAt(95, 50), 0xFF0000FFu);

    // A damaged metafile leaves the bitmap as it was.
    std::ofstream(folder.File("damaged.wmf"), std::ios::binary) << "not a drawing";
    // The error comes back and the earlier red band is still there.
    EXPECT_NE(bitmap.LoadBitmapFile(folder.File("damaged.wmf")), "");
    EXPECT_EQ(bitmap.PixelAt(10, 50), 0xFFFF0000u);
}

TEST(Bitmap32, StreamsItsData)
{
    auto bitmap = Numbered(2, 1, 0x80402010);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    bitmap->WritePixelData(buffer);
    // Width and height as 32-bit little-endian values, then each pixel low byte first: 0x80402010
    // gives 10204080.
    EXPECT_EQ(buffer.data().toHex(), "02000000010000001020408011204080");

    buffer.seek(0);
    TBitmap32 read;
    Listener listener;
    listener.Attach(read);
    EXPECT_EQ(read.ReadPixelData(buffer), "");
    EXPECT_EQ(Pixels(read), Pixels(*bitmap));
    // Reading replaces the pixels and sends exactly one change.
    EXPECT_EQ(listener.changes, 1);

    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"no size", QByteArray::fromHex("020000")},
        {"short pixels", QByteArray::fromHex("0200000001000000102040")},
        {"negative", QByteArray::fromHex("ffffffff01000000")},
        {"huge", QByteArray::fromHex("ffffff7fffffff7f")},
        {"lying size", QByteArray::fromHex("3075000030750000")}, // 30000 x 30000, no pixels
    };
    // Each damaged stream returns an error text and leaves the previous pixels untouched, the
    // 30000 x 30000 claim included.
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        QBuffer in;
        in.setData(d.bytes);
        in.open(QIODevice::ReadOnly);
        EXPECT_NE(read.ReadPixelData(in), "");
        EXPECT_EQ(Pixels(read), Pixels(*bitmap));
    }
}

TEST(Bitmap32, DataIsStoredWhenItDiffersFromTheAncestor)
{
    auto bitmap = Numbered(2, 2);
    auto same = Numbered(2, 2);
    auto other = Numbered(2, 2, 0);
    TBitmap32 empty;
    TThreadPersistent unrelated;
    // With no ancestor, data is stored unless the bitmap is empty; against an ancestor it is
    // stored only when the pixels differ, and always against a type that is not a bitmap.
    EXPECT_TRUE(bitmap->DataIsStored(nullptr));
    EXPECT_FALSE(empty.DataIsStored(nullptr));
    EXPECT_FALSE(bitmap->DataIsStored(same.get()));
    EXPECT_TRUE(bitmap->DataIsStored(other.get()));
    EXPECT_TRUE(bitmap->DataIsStored(&empty));
    EXPECT_FALSE(empty.DataIsStored(&empty));
    EXPECT_TRUE(bitmap->DataIsStored(&unrelated));
}

TEST(Bitmap32, DestructionNotifiesNobody)
{
    Listener listener;
    {
        // The handlers stay attached until the bitmap is destroyed at the closing brace, and none
        // of them fires then.
        auto bitmap = Numbered(3, 3);
        listener.Attach(*bitmap);
    }
    EXPECT_EQ(listener.changes + listener.resizes + listener.handles, 0);
    EXPECT_TRUE(listener.areas.empty());
}

TEST(Bitmap32, PixelReadersRespectTheClipAndWrapMode)
{
    // PixelClipped returns OuterColor outside the bitmap.
    auto bitmap = Numbered(3, 2, 0xFF000000); // row 0: 0, 1, 2; row 1: 3, 4, 5
    bitmap->OuterColor = 0x12345678;
    EXPECT_EQ(bitmap->PixelClipped(-1, 0), 0x12345678u);
    EXPECT_EQ(bitmap->PixelClipped(2, 1), 0xFF000005u);
    // Along a 3-pixel row, clamp holds the edge pixel, repeat takes x mod 3, and mirror repeats 0,
    // 1, 2, 2, 1, 0 with period 6, so -1 gives 0, -2 gives 1, 3 gives 2 and 5 gives 0.
    const struct {
        TWrapMode mode;
        int x;
        TColor32 low;
    } cases[] = {
        {wmClamp, -2, 0},  {wmClamp, 5, 2},   {wmRepeat, -1, 2}, {wmRepeat, 4, 1},
        {wmMirror, -1, 0}, {wmMirror, -2, 1}, {wmMirror, 3, 2},  {wmMirror, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.x));
        bitmap->SetWrapMode(c.mode);
        EXPECT_EQ(bitmap->PixelWrapped(c.x, 0), 0xFF000000u + c.low);
    }
    // Repeat now runs over clip columns 1 and 2 only, so x = 0 falls back onto column 2.
    bitmap->SetClipRect(RectOf(1, 0, 3, 2));
    bitmap->SetWrapMode(wmRepeat);
    EXPECT_EQ(bitmap->PixelWrapped(0, 0), 0xFF000002u); // wrapped within the clip
    bitmap->SetClipRect(RectOf(5, 5, 6, 6));
    // An empty clip has no pixel to wrap to, so OuterColor is returned.
    EXPECT_EQ(bitmap->PixelWrapped(0, 0), 0x12345678u); // empty clip: nothing to read
}

TEST(Bitmap32, BilinearReadersWeighThroughTheGammaTable)
{
    // The plain combine, whatever this processor would bind, so that every expected value
    // below can be worked out by hand.
    const TCombineProc boundCombine = PixelCombine;
    // PixelCombine is shared global state; it is put back at the end of the test.
    PixelCombine = PlainBlendRoutines().PixelCombine;
    // Round(255 * (127 / 255) ^ 0.7) = Round(156.54): the weight of the left pixel halfway.
    ASSERT_EQ(GammaTable[127], 157);
    ASSERT_EQ(GammaTable[255], 255);
    TBitmap32 bitmap;
    bitmap.SetSize(2, 2);
    bitmap.Clear(0xFFFFFFFF);
    bitmap.SetPixelAt(0, 0, 0xFF000000);
    bitmap.OuterColor = 0x11111111;
    // Black weighted 157 over white: colour (0 * 157 + 128) >> 8 + (255 * 98 + 128) >> 8
    // = 98 (0x62); alpha (255 * 157 + 128) >> 8 + 98 = 156 + 98 = 254 (0xFE). The lower row
    // gets weight GammaTable[255], so the upper row's mix is the answer.
    const TColor32 blackFirst = 0xFE626262;
    // White weighted 157 over black: (255 * 157 + 128) >> 8 = 156 (0x9C), alpha 254.
    const TColor32 whiteFirst = 0xFE9C9C9C;
    const struct {
        const char* name;
        TColor32 got;
        TColor32 want;
    } cases[] = {
        {"on the pixel", bitmap.PixelBilinear256(0, 0), 0xFF000000},
        {"halfway right", bitmap.PixelBilinear256(128, 0), blackFirst},
        {"16.16 halfway", bitmap.PixelBilinearFixed(0x8000, 0), blackFirst},
        {"safe, left of the clip", bitmap.PixelBilinear256Safe(-1, 0), 0x11111111},
        {"safe, inside", bitmap.PixelBilinear256Safe(128, 0), blackFirst},
        {"safe, last column: plain", bitmap.PixelBilinear256Safe(256 + 128, 0), 0xFFFFFFFF},
        {"safe, beyond", bitmap.PixelBilinear256Safe(512, 0), 0x11111111},
        {"safe 16.16, beyond", bitmap.PixelBilinearFixedSafe(0x20000, 0), 0x11111111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
    // Right of the last column the right neighbour wraps round to column 0.
    bitmap.SetWrapMode(wmRepeat);
    // White weighted 157 over black from column 0 gives 0x9C per channel with alpha 254.
    EXPECT_EQ(bitmap.PixelBilinearWrapped(256 + 128, 0), whiteFirst);
    PixelCombine = boundCombine;
}

TEST(Bitmap32, CanvasDrawsOnThePixelsAndReportsTheChange)
{
    TBitmap32 bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TPersistent*) { ++changes; };
    {
        TBitmapCanvas canvas(bitmap);
        // With no pixels the canvas cannot open, and closing it reports nothing.
        EXPECT_FALSE(canvas.isActive()) << "an empty bitmap has nothing to draw on";
    }
    EXPECT_EQ(changes, 0);
    bitmap.SetSize(4, 4);
    bitmap.Clear(0);
    changes = 0;
    {
        TBitmapCanvas canvas(bitmap);
        // Filled as x, y, width, height, which covers (1, 1) to (2, 2); the checks at (0, 0) and
        // (3, 3) show that the edges stay untouched.
        canvas.fillRect(1, 1, 2, 2, QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(changes, 0) << "reported once, when the canvas ends";
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bitmap.PixelAt(1, 1), 0xFF102030u);
    EXPECT_EQ(bitmap.PixelAt(2, 2), 0xFF102030u);
    EXPECT_EQ(bitmap.PixelAt(0, 0), 0u);
    EXPECT_EQ(bitmap.PixelAt(3, 3), 0u);
}

TEST(Bitmap32, DrawsOntoOtherBitmaps)
{
    auto source = Numbered(2, 2, 0xFF000010);
    TBitmap32 target;
    target.SetSize(3, 3);
    target.Clear(0);
    // At y = -1 only source row 1 (pixels 0x12 and 0x13) lands, on target row 0 in columns 1 and
    // 2; a null source draws nothing.
    target.DrawBitmapAt(1, -1, source.get());
    target.DrawBitmapAt(0, 0, nullptr);
    EXPECT_EQ(Pixels(target), (std::vector<TColor32>{0, 0xFF000012, 0xFF000013, 0, 0, 0, 0, 0, 0}));
    // Stretched to 3 x 3, the corners take the source's corner pixels.
    source->StretchToBitmap(target, RectOf(0, 0, 3, 3));
    EXPECT_EQ(target.PixelAt(0, 0), 0xFF000010u);
    EXPECT_EQ(target.PixelAt(2, 2), 0xFF000013u);

    QImage image(3, 1, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFF);
    {
        QPainter painter(&image);
        // The painter draws source (0, 0) at image (1, 0) and leaves column 0 white.
        source->DrawTo(painter, 1, 0);
    }
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0), 0xFF000010u);
}

} // namespace
