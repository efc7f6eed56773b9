// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small services: swatch bars, the preview frame, the logo, the
// quality and distance gauges, the help pages and the buttons that open pages.
#include "mainwindow/SmallServices.h"
#include "ControlWidgets.h"

#include "Engine.h"
#include "FileText.h"
#include "PortableFolder.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "mainwindow/BuiltInPictures.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/QtEngineHost.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets its own portable folder, message-box answerer and main window. The window is
// declared last, so it is built after the folder and answerer and destroyed before them. The
// answerer's `boxes` record each message box the window raises, with its text and icon.
class SmallServicesTest : public ::testing::Test {
  protected:
    // Tests that need the window as it is while settings still load leave this call out. In that
    // state `engine().SettingsLoading` is true, and gauges and swatches change without writing to
    // the settings file.
    void Start() { ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready); }
    // Dereferences the first SmallServices child of the window, so the window must have one.
    SmallServices& services() { return *form.findChild<SmallServices*>(); }
    template <class T = QWidget> T* Find(Control control) { return Widget<T>(form, control); }
    // The dynamic_cast yields null if the control's widget is not a TGaugeBar.
    TGaugeBar* Gauge(Control control) { return dynamic_cast<TGaugeBar*>(Find(control)); }
    // Reads the "Settings" section with -1 as the default, so -1 means the key was never written.
    int SavedInteger(const char* key) { return folder.Settings().ReadInteger("Settings", key, -1); }
    // Grabs the frame's rendering into an image, so the pixel read is what is painted, not only
    // the palette.
    QColor FramePixel(int x, int y)
    {
        return Find(Control::PreviewFrame)->grab().toImage().pixelColor(x, y);
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

// Sends only a left-button press at height 5, with no release. The swatch bars act on the press,
// as the tests below show.
void Click(QWidget* widget, int x)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 5), widget->mapToGlobal(QPointF(x, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// Field 1 spans x 0..15, which is 16 pixels. Field n from 2 on spans 16+15(n-2) to 15+15(n-1); for
// example, field 10 is 136..150. Negative x falls into field 1, and from 151 on no field is hit.
TEST(SwatchAt, FieldOneIsSixteenPixelsTheOthersFifteenAndNothingRightOfTheBar)
{
    const std::pair<int, std::optional<std::uint8_t>> cases[] = {{-3, 1},
                                                                 {0, 1},
                                                                 {15, 1},
                                                                 {16, 2},
                                                                 {30, 2},
                                                                 {31, 3},
                                                                 {136, 10},
                                                                 {150, 10},
                                                                 {151, std::nullopt},
                                                                 {400, std::nullopt}};
    for (const auto& [x, swatch] : cases)
        EXPECT_EQ(SwatchAt(x), swatch) << "x = " << x;
}

// x = 16 is the first pixel of field 2. That picks Green, saves 2 under "ColorBarColor" and paints
// the gauge's window colour (0, 128, 0).
TEST_F(SmallServicesTest, AClickOnTheBarColourBarPicksAndSavesTheSwatch)
{
    Start();
    Click(Find(Control::ProgressColourSwatches), 16);
    EXPECT_EQ(form.BarColorIndex, 2);
    EXPECT_EQ(form.Text(Control::ProgressColourName), "Green");
    EXPECT_EQ(SavedInteger("ColorBarColor"), 2);
    EXPECT_EQ(Find(Control::Gauge)->palette().color(QPalette::Window), QColor(0, 128, 0));

    // Right of the bar the last pick stays.
    services().ColorBarColor(Find(Control::ProgressColourSwatches), 150);
    services().ColorBarColor(Find(Control::ProgressColourSwatches), 151);
    EXPECT_EQ(form.BarColorIndex, 10);
    EXPECT_EQ(form.Text(Control::ProgressColourName), "SkyBlue");
}

TEST_F(SmallServicesTest, PreviewColourFourRedrawsTheFrameBlackAtItsSize)
{
    Start();
    // Sets the frame to 40 by 40 before the pick. x = 50 lies in field 4 (46..60). The frame is
    // then redrawn in that colour at its 40 by 40 size, with both edges black.
    services().ColorPwin(40);
    Click(Find(Control::PreviewColourSwatches), 50);
    EXPECT_EQ(form.PreviewColorIndex, 4);
    EXPECT_EQ(form.Text(Control::PreviewColourName), "Black)");
    EXPECT_EQ(SavedInteger("PreviewWindowColor"), 4);
    EXPECT_EQ(Find(Control::PreviewFrame)->size(), QSize(40, 40));
    EXPECT_EQ(FramePixel(2, 20), QColor(Qt::black));
    EXPECT_EQ(FramePixel(37, 20), QColor(Qt::black));
}

TEST_F(SmallServicesTest, SwatchIndexesOutsideTheTablesReadAsTheStartColours)
{
    // Each case builds a fresh folder and window, so the values are read during start-up. Preview
    // index 4 is paired with bar index "1", which reads as Maroon. Indexes 42 and 0 fall outside
    // both tables and come back as the start colours.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"4", "Black)", "Maroon"}, {"42", "Aqua)", "MoneyGreen"}, {"0", "Aqua)", "MoneyGreen"}};
    for (const auto& [index, previewLabel, barLabel] : cases) {
        PortableFolder portable;
        IniFile settings = portable.Settings();
        settings.WriteString("Settings", "PreviewWindowColor", index);
        settings.WriteString("Settings", "ColorBarColor", std::string(index) == "4" ? "1" : index);
        MainWindow window;
        ASSERT_EQ(window.FormCreate(portable.Paths()), StartUpResult::Ready);
        EXPECT_EQ(window.Text(Control::PreviewColourName), previewLabel) << index;
        EXPECT_EQ(window.Text(Control::ProgressColourName), barLabel) << index;
    }
}

TEST_F(SmallServicesTest, HelpSaysWhereItsPageIsWhenItCannotBeShown)
{
    Start();
    // Clears any boxes raised during start-up, so exactly the two from the clicks are counted
    // below.
    answerer.boxes.clear();
    const std::string page = folder.Path("Help/index.html");
    std::filesystem::create_directory(folder.Path("Help"));
    WriteFileText(page, "<html></html>");
    std::vector<std::string> opened;
    // Records the local file asked for and reports failure. The first click, on an existing page,
    // reaches this function and then raises the "no program" box. After the page is removed, the
    // function is not called and the "missing" box is raised instead.
    services().OpenUrl = [&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        return false; // no browser on this machine
    };
    Find<QPushButton>(Control::OpenHelp)->click();
    EXPECT_EQ(opened, std::vector<std::string>{page});

    std::filesystem::remove(page);
    Find<QPushButton>(Control::OpenHelp)->click();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].text,
              "No program to show web pages was found.\r\nThe help is in " + page);
    EXPECT_EQ(answerer.boxes[1].text, "The help page " + page + " is missing.");
}

// Runs without Start. The frame's top-left is clamped to 0..box size minus frame size. With width
// 100 and frame width 20, x = 500 gives 80, and height 80 gives y 60. The upper bound is applied
// last: with box width 10, -500 becomes 0, then min(0, 10-20) = -10.
TEST_F(SmallServicesTest, TheDraggedFrameStaysOnTheThumbnail)
{
    // The frame is placed in the source thumbnail's box, so it lies on that thumbnail.
    ASSERT_EQ(Find(Control::PreviewFrame)->parentWidget(), Find(Control::SourceThumbnail));
    Engine& e = form.engine();
    e.PreviewBoxWidth = 100;
    e.PreviewBoxHeight = 80;
    QWidget* frame = Find(Control::PreviewFrame);
    frame->setGeometry(10, 10, 20, 20);
    services().PreviewMouseDown(Qt::LeftButton);
    services().PreviewMouseMove(500, 10);
    EXPECT_EQ(frame->pos(), QPoint(80, 10)) << "flush with the right edge";
    services().PreviewMouseMove(-500, 500);
    EXPECT_EQ(frame->pos(), QPoint(0, 60)) << "flush with the left and bottom edges";
    // On a thumbnail narrower than the frame the right edge wins.
    e.PreviewBoxWidth = 10;
    services().PreviewMouseMove(-500, 10);
    EXPECT_EQ(frame->x(), -10);

    // A right button does not end the drag; the left one does.
    services().PreviewMouseUp(Qt::RightButton);
    e.PreviewBoxWidth = 100;
    services().PreviewMouseMove(500, 10);
    EXPECT_EQ(frame->x(), 80);
    services().PreviewMouseUp(Qt::LeftButton);
    services().PreviewMouseMove(-500, 10);
    EXPECT_EQ(frame->x(), 80);
}

TEST_F(SmallServicesTest, TheEndOfADragZoomsIntoTheCellsUnderTheFrame)
{
    Engine& e = form.engine();
    e.PreviewBoxWidth = 100;
    e.PreviewBoxHeight = 100;
    // Source: black left half, white right half.
    e.SourceBitmap = Bitmap24(200, 200, Rgb8{0, 0, 0});
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            e.SourceBitmap.SetPixel(x, y, Rgb8{255, 255, 255});
    e.PreviewBitmap = Bitmap24(3, 3, Rgb8{1, 2, 3});
    QWidget* frame = Find(Control::PreviewFrame);
    frame->setGeometry(0, 0, 20, 20);

    // Without cells there is nothing to zoom into, and nothing divides by zero.
    e.CellsAcross = 0;
    e.CellsDown = 0;
    services().PreviewMouseDown(Qt::LeftButton);
    services().PreviewMouseMove(500, 10);
    services().PreviewMouseUp(Qt::LeftButton);
    EXPECT_EQ(e.PreviewBitmap.Width(), 3);

    e.CellsAcross = 70;
    e.CellsDown = 70;
    // No move is made here, so the frame stays at x 80..100 of 100, over source columns 160..200,
    // which lie in the white half. The zoomed preview takes the zoom control's width, and both of
    // its top corners are white.
    services().PreviewMouseDown(Qt::LeftButton);
    services().PreviewMouseUp(Qt::LeftButton);
    ASSERT_EQ(e.PreviewBitmap.Width(), Find(Control::ZoomPreview)->width());
    EXPECT_EQ(e.PreviewBitmap.Pixel(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(e.PreviewBitmap.Pixel(e.PreviewBitmap.Width() - 1, 0), (Rgb8{255, 255, 255}));
}

TEST_F(SmallServicesTest, TheFramesTopOnAnOblongThumbnailCountsInItsHeight)
{
    Engine& e = form.engine();
    e.PreviewBoxWidth = 100;
    e.PreviewBoxHeight = 50;
    // Source: black top half, white bottom half.
    e.SourceBitmap = Bitmap24(200, 100, Rgb8{0, 0, 0});
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            e.SourceBitmap.SetPixel(x, y, Rgb8{255, 255, 255});
    e.CellsAcross = 70;
    e.CellsDown = 70;
    // Top 25 of 50 is half-way down: rows Trunc(100 x 25 / 50) = 50 to 50 + 10.
    Find(Control::PreviewFrame)->setGeometry(0, 25, 10, 10);
    services().PreviewMouseDown(Qt::LeftButton);
    services().PreviewMouseUp(Qt::LeftButton);
    ASSERT_FALSE(e.PreviewBitmap.IsEmpty());
    EXPECT_EQ(e.PreviewBitmap.Pixel(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(e.PreviewBitmap.Pixel(0, e.PreviewBitmap.Height() - 1), (Rgb8{255, 255, 255}));
}

TEST(FitLogo, LandscapeAndSquareTakeTheWidthPortraitTheHeight)
{
    const QSize box(48, 48);
    // Landscape 100 by 30 takes the width: 30 × 48 / 100 = 14.4, giving height 14. Portrait is the
    // mirror case. A zero-sized picture gets the whole box.
    EXPECT_EQ(FitLogo(30, 30, box), QSize(48, 48));
    EXPECT_EQ(FitLogo(100, 30, box), QSize(48, 14));
    EXPECT_EQ(FitLogo(30, 100, box), QSize(14, 48));
    EXPECT_EQ(FitLogo(0, 0, box), box);
}

TEST_F(SmallServicesTest, EachLogoIsFittedIntoTheBoxsFirstSize)
{
    auto* box = Find<QLabel>(Control::PrintLogoPicture);
    // The first size, 48 by 48, is the box every logo is fitted into, even after the label has
    // shrunk. That is why the square logo after the wide one (96 by 24 → 48 by 12) is again 48 by
    // 48. `LogoPicture` keeps the file's own size, 20, rather than the fitted one.
    const QSize first = box->size();
    ASSERT_EQ(first, QSize(48, 48));
    SaveBmp(Bitmap24(96, 24, Rgb8{200, 0, 0}), folder.Path("wide.bmp"));
    SaveBmp(Bitmap24(20, 20, Rgb8{0, 200, 0}), folder.Path("square.bmp"));

    // Before start-up ends the logo named in `PrintLogo` is shown without asking.
    ASSERT_TRUE(form.engine().SettingsLoading);
    for (const auto& [file, size] :
         {std::pair{"wide.bmp", QSize(48, 12)}, {"square.bmp", QSize(48, 48)}}) {
        form.SetText(Control::PrintLogo, folder.Path(file));
        services().LoadLogo();
        EXPECT_EQ(box->size(), size) << file;
        EXPECT_EQ(box->pixmap().size(), size) << file;
    }
    EXPECT_EQ(form.engine().LogoPicture.Width(), 20);

    // A missing file leaves the logo as it was.
    form.SetText(Control::PrintLogo, folder.Path("missing.bmp"));
    services().LoadLogo();
    EXPECT_EQ(form.engine().LogoPicture.Width(), 20);
}

TEST_F(SmallServicesTest, JpgQualityShowsItsPercentAndIsSavedAfterStartUp)
{
    // Before Start the label already follows the gauge, but nothing is saved. After start-up each
    // change is written.
    Gauge(Control::JpgQuality)->SetPosition(40);
    EXPECT_EQ(form.Text(Control::JpgQualityValue), "40%");
    EXPECT_EQ(SavedInteger("JpgQuality"), -1) << "nothing is written while settings load";
    Start();
    Gauge(Control::JpgQuality)->SetPosition(77);
    EXPECT_EQ(form.Text(Control::JpgQualityValue), "77%");
    EXPECT_EQ(SavedInteger("JpgQuality"), 77);
}

TEST_F(SmallServicesTest, TheTwoDistanceGaugesAndTheirLabelsMoveTogether)
{
    Start();
    // Setting either gauge moves the other to the same position. Both labels read "max" at 11,
    // "n.a." at 0 and the number otherwise.
    const std::tuple<Control, int, const char*> cases[] = {
        {Control::MinimumDistanceAmount, 11, "max"},
        {Control::MinimumDistanceAmount, 0, "n.a."},
        {Control::RepeatDistance, 5, "5"},
        {Control::RepeatDistance, 11, "max"},
        {Control::MinimumDistanceAmount, 1, "1"}};
    for (const auto& [gauge, position, text] : cases) {
        Gauge(gauge)->SetPosition(position);
        EXPECT_EQ(Gauge(Control::RepeatDistance)->Position(), position) << gauge << " " << position;
        EXPECT_EQ(Gauge(Control::MinimumDistanceAmount)->Position(), position)
            << gauge << " " << position;
        EXPECT_EQ(form.Text(Control::RepeatDistanceValue), text);
        EXPECT_EQ(form.Text(Control::MinimumDistanceFar), text);
    }
}

TEST_F(SmallServicesTest, ButtonsOpenTheLibraryPageAndTheManagerOnItsMasksPage)
{
    Start();
    Find<QPushButton>(Control::LibraryNew)->click();
    EXPECT_EQ(Find<QTabWidget>(Control::Pages)->currentIndex(), 5);

    // The manager buttons reach a dialog with this object name. OpenIniManager shows it on its
    // first tab, and MaskSettings switches it to the second tab, "Masks".
    QDialog manager;
    manager.setObjectName("IniManagerWindow");
    auto* pages = new QTabWidget(&manager);
    pages->addTab(new QWidget, "Lists");
    pages->addTab(new QWidget, "Masks");
    Find<QPushButton>(Control::OpenIniManager)->click();
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(pages->currentIndex(), 0);
    Find<QPushButton>(Control::MaskSettings)->click();
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(SmallServicesTest, TheFileListShowsTheFoldersPicturesAndAClickPreviewsOne)
{
    Start();
    const std::string pictures = folder.Path("Pictures");
    // The folder holds a subfolder named "sub.jpg", a text file and an unreadable "b.jpg". The
    // list shows only files with picture extensions, matched regardless of case and sorted, even
    // when a file's contents are not a picture.
    std::filesystem::create_directories(pictures + "/sub.jpg");
    const Bitmap24 noise = MakeNoise(40, 30);
    SaveBmp(noise, pictures + "/a.bmp");
    SaveBmp(Bitmap24(8, 8), pictures + "/c.JPEG");
    WriteFileText(pictures + "/b.jpg", "not a picture");
    WriteFileText(pictures + "/notes.txt", "text");
    form.folderBrowser().SetFolder(pictures);
    EXPECT_EQ(form.folderBrowser().Folder(), pictures);
    auto* list = Find<QListWidget>(Control::FolderFiles);
    ASSERT_EQ(form.Items(Control::FolderFiles),
              (std::vector<std::string>{"a.bmp", "b.jpg", "c.JPEG"}));

    // Emits the list's click signal directly, so the preview slot runs without any mouse input.
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(*form.host().ShownPicture(Control::FilePreview), noise);
    EXPECT_FALSE(Find<QLabel>(Control::FilePreview)->pixmap().isNull());
    // A file that cannot be read empties the preview.
    emit list->itemClicked(list->item(1));
    EXPECT_TRUE(Find<QLabel>(Control::FilePreview)->pixmap().isNull());
}

TEST(BuiltInPictures, EveryCarriedPictureLoadsAtItsSizeAndTheOthersAreRefused)
{
    // Indexes 12, 13 and 15 are refused and leave the 3 by 2 bitmap as it was. Index 14 loads 84
    // wide, index 16 loads 32 wide, and the others load 48 wide. Indexes 0 and 17 lie outside the
    // range and are refused too.
    for (int index = 1; index <= 16; ++index) {
        Bitmap24 picture(3, 2);
        const bool carried = index != 12 && index != 13 && index != 15;
        EXPECT_EQ(LoadFromResource(picture, index), carried) << "index " << index;
        const int side = index == 14 ? 84 : index == 16 ? 32 : carried ? 48 : 3;
        EXPECT_EQ(picture.Width(), side) << "index " << index;
    }
    Bitmap24 untouched(3, 2);
    EXPECT_FALSE(LoadFromResource(untouched, 0));
    EXPECT_FALSE(LoadFromResource(untouched, 17));
    EXPECT_EQ(untouched.Width(), 3);
}

TEST(BuiltInPictures, AGlyphShowsTheButtonThroughItsBackground)
{
    // The glyph's corners are fully transparent and its centre is opaque. An unknown name gives a
    // null pixmap.
    const QImage glyph = GlyphPixmap("Create").toImage();
    EXPECT_EQ(qAlpha(glyph.pixel(0, 47)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(47, 0)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(24, 24)), 255);
    EXPECT_TRUE(GlyphPixmap("NoSuchPicture").isNull());
}

TEST(HelpPages, EveryLinkLeadsToAPageThatExists)
{
    const QDir help(QUORVEX_RESOURCES "/help");
    ASSERT_TRUE(help.exists("index.html"));
    // Captures each href target up to an optional fragment. A target holding ':' or starting with
    // '#' does not match, so links with a scheme and links to anchors on the same page are not
    // checked.
    const QRegularExpression link(R"(href="([^"#:]+)(#[^"]*)?")");
    for (const QString& page : help.entryList({"*.html"})) {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            EXPECT_TRUE(help.exists(target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}
