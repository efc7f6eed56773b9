// SPDX-License-Identifier: GPL-3.0-or-later
// The library manager's masks page: adding masks, the editor and the factors it
// applies to the main window's tables, and the previews of library and source pictures.
#include "manager/IniManager.h"

#include "FileSystem.h"
#include "FileText.h"
#include "ManagerViews.h"
#include "PortableFolder.h"
#include "RasterImage.h"
#include "TestPictures.h"
#include "mainwindow/MainWindow.h"
#include "manager/SettingsLists.h"
#include "ui_IniManager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

/// The mask edit's factor boxes F1..F4 and their captions, in order.
constexpr const char* kFactorBoxes[] = {"FirstFactor", "SecondFactor", "ThirdFactor",
                                        "FourthFactor"};
// Kept in step with kFactorBoxes: entry f is the caption the layout test expects to sit above box
// f.
constexpr const char* kFactorCaptions[] = {"FirstFactorCaption", "SecondFactorCaption",
                                           "ThirdFactorCaption", "FourthFactorCaption"};

// Reads the four factors stored for one combo position of a list. Each table holds four columns,
// F1 to F4, indexed by position, and any list other than the first three named falls to overlay32.
// For example, TableEntry(engine, MaskList::AlphaMasks, 1) returns {alphaMask[0][1],
// alphaMask[1][1], alphaMask[2][1], alphaMask[3][1]}.
std::array<float, 4> TableEntry(const Engine& engine, MaskList list, int position)
{
    const Engine::MaskFactors& t = engine.MaskFactorTables;
    const auto& columns = list == MaskList::AlphaMasks    ? t.alphaMask
                          : list == MaskList::Overlays    ? t.overlay
                          : list == MaskList::SourceMasks ? t.sourceMask
                                                          : t.overlay32;
    // position is a combo index, which can differ from the row in the manager's list; the cast
    // only converts it for indexing.
    const auto p = std::size_t(position);
    return {columns[0][p], columns[1][p], columns[2][p], columns[3][p]};
}

// Each test gets its own portable folder, with mask files and a settings file written before any
// window reads them, plus a main window and a manager window built on it.
class IniManagerMasksTest : public ::testing::Test {
  protected:
    // Alpha mask factors carry four values and overlay factors two; o_bad has neither a file nor
    // factor text that reads as numbers.
    IniManagerMasksTest()
    {
        std::filesystem::create_directory(folder.Path("Pictures"));
        // m_a and o_x are the only names in the settings below that have a file in the masks
        // folder.
        SaveBmp(Bitmap24(6, 4, Rgb8{0, 0, 200}), folder.Path("Masks/m_a.bmp"));
        SaveBmp(Bitmap24(5, 5), folder.Path("Masks/o_x.bmp"));
        // The first alpha mask's file is missing, so start-up leaves it out of its combo.
        WriteFileText(
            folder.Path("Quorvex.ini"),
            "[AlfaMasks]\r\nNumber of masks=2\r\nMask 1=m_gone.bmp\r\n"
            "Mask Factor 1=9, 9, 9, 9\r\nMask 2=m_a.bmp\r\nMask Factor 2=2, 0.5, -1, 1\r\n"
            "[Overlays]\r\nNumber of overlays=3\r\nOverlay 1=o_x.bmp\r\n"
            "Overlay Factor 1=0.25, 3\r\nOverlay 2=o_x.bmp\r\nOverlay Factor 2=7, 1\r\n"
            "Overlay 3=o_bad.bmp\r\nOverlay Factor 3=abc\r\n");
    }

    // FormCreate must report Ready before FormInitiate loads the manager's lists. An ASSERT
    // failure here returns only from Start, so the test body goes on. Clearing the boxes
    // afterwards means each test counts only the messages its own steps raise.
    void Start()
    {
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        manager.FormInitiate();
        answerer.boxes.clear();
    }

    /// Clicks row `row` of `view`, as the user selects a mask.
    void Click(QTreeWidget* view, int row)
    {
        // Sets the current item first, so a handler that reads the current item sees this row,
        // then emits itemClicked directly to run the click's connections without a mouse event.
        view->setCurrentItem(view->topLevelItem(row));
        emit view->itemClicked(view->topLevelItem(row), 0);
    }

    /// Types `texts` into FirstFactor, SecondFactor, ... in turn.
    void Type(std::initializer_list<const char*> texts)
    {
        // Walks kFactorBoxes in step with the texts, so fewer than four texts leave the later
        // boxes as they were: Type({"1", "x1"}) changes only F1 and F2.
        const char* const* box = kFactorBoxes;
        for (const char* text : texts)
            Child<QLineEdit>(*box++)->setText(text);
    }

    // Declared before form and manager, so the folder and its files exist when those are built.
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    // Built on form, which is declared first and so is constructed first.
    IniManagerWindow manager{form};
    // Looks a child up by object name; a missing child records a non-fatal failure naming it and
    // returns null.
    template <class T> T* Child(const char* name) const
    {
        T* child = manager.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Initialised after manager by declaration order, so manager.masks is already set when the
    // reference binds.
    MaskEditor& masks = *manager.masks;
    Engine& engine = form.engine();
};

} // namespace

TEST_F(IniManagerMasksTest, AddingAMaskCopiesItIntoTheMasksFolderListsItAndGivesItDefaultFactors)
{
    Start();
    // The source mask is saved into Pictures, so adding it must copy it into the masks folder.
    SaveBmp(MakeNoise(8, 8), folder.Path("Pictures/s_new.bmp"));
    const Bitmap24 star = MakeNoise(7, 3, 11);
    SaveBmp(star, folder.Path("Masks/star.bmp"));
    // A PNG checks that a picture that is not a bitmap is stored as a bitmap with the same pixels.
    QImage png(9, 9, QImage::Format_RGB32);
    png.fill(QColor(10, 20, 30));
    ASSERT_TRUE(png.save(QString::fromStdString(folder.Path("Pictures/m_new.png"))));
    // A two-pixel 32-bit picture whose two alpha values differ, so a byte-for-byte copy shows the
    // alpha was kept.
    SaveBmp32({{30, 20, 10, 0}, {50, 100, 200, 255}}, folder.Path("Pictures/o32_new.bmp"));
    // position is the combo index the new entry lands at. The alpha combo holds m_None and m_a, so
    // m_new goes to 2. The overlay combo holds o_None, o_x and o_x, so star goes to 3. The other
    // two combos hold only their none item, so the new entry goes to 1.
    const struct {
        MaskList list;
        QTreeWidget* view;
        Control combo;
        std::string picture;
        const char* row;
        int position;
    } cases[] = {
        // After m_a: the missing m_gone is listed but not in the combo.
        {MaskList::AlphaMasks, Child<QTreeWidget>("AlphaMaskList"), Control::AlphaMask,
         folder.Path("Pictures/m_new.png"), "+ m_new 1 0 0 0", 2},
        {MaskList::Overlays, Child<QTreeWidget>("OverlayList"), Control::Overlay,
         folder.Path("Masks/star.bmp"), "+ star 1 0", 3},
        {MaskList::SourceMasks, Child<QTreeWidget>("SourceMaskList"), Control::SourceMask,
         folder.Path("Pictures/s_new.bmp"), "+ s_new 1 0", 1},
        {MaskList::Overlays32, Child<QTreeWidget>("Overlay32BitList"), Control::Overlay32,
         folder.Path("Pictures/o32_new.bmp"), "+ o32_new 1 0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Cleared for each case, so a zero at position 0 proves the add wrote only its own
        // position.
        engine.MaskFactorTables = {};
        const int rows = c.view->topLevelItemCount();
        ASSERT_TRUE(masks.AddMaskFile(c.list, c.picture));
        ASSERT_EQ(c.view->topLevelItemCount(), rows + 1);
        EXPECT_EQ(Rows(c.view).back(), c.row);
        // The new row is the last one, is selected in the view, and becomes the editor's
        // selection: SelectedKind holds the list's value and SelectedEntry the row index.
        EXPECT_TRUE(c.view->topLevelItem(rows)->isSelected());
        EXPECT_EQ(masks.SelectedKind, int(c.list));
        EXPECT_EQ(masks.SelectedEntry, rows);
        const std::string name = c.view->topLevelItem(rows)->text(0).toStdString();
        // The combo gains the row's name as its last item, which is why its size is position + 1.
        EXPECT_EQ(form.Items(c.combo).back(), name);
        EXPECT_EQ(int(form.Items(c.combo).size()), c.position + 1);
        EXPECT_EQ(TableEntry(engine, c.list, c.position), (std::array<float, 4>{1, 0, 0, 0}));
        EXPECT_EQ(TableEntry(engine, c.list, 0), (std::array<float, 4>{})) << "none untouched";
        Bitmap24 copied;
        // The copy is named after the row with a .bmp ending, whatever the source's type.
        EXPECT_TRUE(LoadAnyFile(folder.Path("Masks/" + name + ".bmp"), copied).Loaded());
    }
    EXPECT_TRUE(answerer.boxes.empty());
    // Adding appends items without moving the main window's current alpha mask.
    EXPECT_EQ(form.ItemIndex(Control::AlphaMask), 0) << "the mask in use stays";

    Bitmap24 converted, original, kept;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/m_new.bmp"), converted).Loaded());
    ASSERT_TRUE(LoadAnyFile(folder.Path("Pictures/m_new.png"), original).Loaded());
    EXPECT_EQ(converted, original);
    // star.bmp was already in the masks folder; adding it leaves its pixels unchanged.
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/star.bmp"), kept).Loaded());
    EXPECT_EQ(kept, star);
    EXPECT_EQ(ReadFileText(folder.Path("Masks/o32_new.bmp")),
              ReadFileText(folder.Path("Pictures/o32_new.bmp")))
        << "a 32-bit picture keeps its alpha";

    // The save writes the added entries with their factors.
    ASSERT_TRUE(manager.SaveToFile());
    // o_bad, unchecked as its file is missing, is dropped.
    EXPECT_EQ(folder.Settings().ReadString("Overlays", "Overlay 3", ""), "star.bmp");
    // The rows are o_x, o_x, o_bad and star; with o_bad dropped, star becomes entry 3, with its
    // two factors written as "1, 0".
    EXPECT_EQ(folder.Settings().ReadString("Overlays", "Overlay Factor 3", ""), "1, 0");
}

TEST_F(IniManagerMasksTest, AddingRefusesWhatWouldOverwriteOrCannotServeAndChangesNothing)
{
    Start();
    // Same name as the existing Masks/m_a.bmp, so copying it would overwrite that file.
    SaveBmp(Bitmap24(2, 2), folder.Path("Pictures/m_a.bmp"));
    // A 24-bit picture offered to the 32-bit list.
    SaveBmp(Bitmap24(2, 2), folder.Path("Pictures/o32_flat.bmp"));
    // Starts like a bitmap but holds no valid one.
    WriteFileText(folder.Path("Pictures/m_broken.bmp"), "BM not really");
    WriteFileText(folder.Path("Pictures/m_notes.txt"), "text");
    SaveBmp(Bitmap24(2, 2), folder.Path("Pictures/o_full.bmp"));
    // extraRows fills the list before the add: the overlay view already holds three rows, and 96
    // more make 99, the most the message allows, so one more is refused.
    const struct {
        const char* name;
        MaskList list;
        QTreeWidget* view;
        const char* file;
        const char* message;
        int extraRows;
    } cases[] = {
        {"another file of that name", MaskList::AlphaMasks, Child<QTreeWidget>("AlphaMaskList"),
         "m_a.bmp", "already holds", 0},
        {"not a readable bitmap", MaskList::AlphaMasks, Child<QTreeWidget>("AlphaMaskList"),
         "m_broken.bmp", "m_broken.bmp", 0},
        {"not a picture", MaskList::AlphaMasks, Child<QTreeWidget>("AlphaMaskList"), "m_notes.txt",
         "not a picture", 0},
        {"24 bits for a 32-bit list", MaskList::Overlays32, Child<QTreeWidget>("Overlay32BitList"),
         "o32_flat.bmp", "32-bit", 0},
        {"a full list", MaskList::Overlays, Child<QTreeWidget>("OverlayList"), "o_full.bmp",
         "at most 99", 96},
    };
    // Snapshot of the existing mask, to prove the refused same-name add did not overwrite it.
    const std::string maskA = ReadFileText(folder.Path("Masks/m_a.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows go straight into the view, without combo items, only to raise the row count.
        for (int i = 0; i < c.extraRows; ++i)
            new QTreeWidgetItem(c.view, {"o_more", "1", "0"});
        const Texts rows = Rows(c.view);
        // The combo is picked here by hand and compared below through MaskComboControl, so both
        // must name the same combo for the check to hold.
        const Texts combo = form.Items(c.list == MaskList::Overlays32 ? Control::Overlay32
                                       : c.list == MaskList::Overlays ? Control::Overlay
                                                                      : Control::AlphaMask);
        answerer.boxes.clear();
        // Each refusal returns false and shows exactly one message containing the case's text.
        EXPECT_FALSE(masks.AddMaskFile(c.list, folder.Path(std::string("Pictures/") + c.file)));
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_NE(answerer.boxes[0].text.find(c.message), std::string::npos)
            << answerer.boxes[0].text;
        EXPECT_EQ(Rows(c.view), rows);
        EXPECT_EQ(form.Items(MaskComboControl(c.list)), combo);
    }
    EXPECT_EQ(ReadFileText(folder.Path("Masks/m_a.bmp")), maskA);
    // No refused add leaves a file in the masks folder; m_notes.bmp covers the text file being
    // converted under a .bmp name.
    for (const char* made : {"m_broken.bmp", "m_notes.bmp", "o32_flat.bmp", "o_full.bmp"})
        EXPECT_FALSE(FileExists(folder.Path(std::string("Masks/") + made))) << made;
}

TEST_F(IniManagerMasksTest, UpdateAppliesTypedFactorsAtTheMasksComboPosition)
{
    Start();
    // The combo lacks m_gone because its file is missing, so m_a is item 1.
    ASSERT_EQ(form.Items(Control::AlphaMask), (Texts{"m_None", "m_a"}));
    // With no row clicked there is no selection to update, so it returns false.
    EXPECT_FALSE(masks.UpdateAlphaMasks()) << "no mask clicked yet";

    Click(Child<QTreeWidget>("AlphaMaskList"), 1);
    EXPECT_EQ(Child<QGroupBox>("MaskEdit")->title(), " Alpha Mask Edit [m_a]");
    // F3 shows m_a's -1 from the settings, and F4 is enabled because alpha masks take four
    // factors.
    EXPECT_EQ(manager.ui->ThirdFactor->text(), "-1");
    EXPECT_TRUE(manager.ui->FourthFactor->isEnabled());
    // A decimal comma and surrounding spaces both read as numbers: "0,5" gives 0.5 and " 3 " gives
    // 3.
    Type({"0,5", " 3 ", "1", "0"});
    ASSERT_TRUE(masks.UpdateAlphaMasks());
    EXPECT_EQ(TableEntry(engine, MaskList::AlphaMasks, 1), (std::array<float, 4>{0.5f, 3, 1, 0}))
        << "m_a is item 1 of the combo, though row 2 of the list";
    // The row keeps the text as typed, comma included, while the table holds the parsed number.
    EXPECT_EQ(Rows(Child<QTreeWidget>("AlphaMaskList"))[1], "+ m_a 0,5 3 1 0");

    // A text that is no number keeps every factor.
    Type({"1", "x1"});
    answerer.boxes.clear();
    // Only F1 and F2 change, to "1" and "x1". The unreadable "x1" makes the update refuse with one
    // message naming it, and no factor is stored.
    EXPECT_FALSE(masks.UpdateAlphaMasks());
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("x1"), std::string::npos);
    EXPECT_EQ(TableEntry(engine, MaskList::AlphaMasks, 1), (std::array<float, 4>{0.5f, 3, 1, 0}));
    EXPECT_EQ(Rows(Child<QTreeWidget>("AlphaMaskList"))[1], "+ m_a 0,5 3 1 0");

    // The missing mask is in no combo item: its row changes, no table entry does.
    const Engine::MaskFactors before = engine.MaskFactorTables;
    Click(Child<QTreeWidget>("AlphaMaskList"), 0);
    Type({"4", "4", "4", "4"});
    EXPECT_TRUE(masks.UpdateAlphaMasks());
    // The row takes the new factors and keeps its minus, as its file is missing.
    EXPECT_EQ(Rows(Child<QTreeWidget>("AlphaMaskList"))[0], "- m_gone 4 4 4 4");
    // Compared with the copy taken before the click: no alpha table entry moved.
    EXPECT_EQ(engine.MaskFactorTables.alphaMask, before.alphaMask);

    // The save writes a point (m_gone, unchecked, is dropped); a reload forgets the
    // clicked entry.
    ASSERT_TRUE(manager.SaveToFile());
    // m_gone is dropped, so m_a is saved as entry 1, with a point in place of the typed comma.
    EXPECT_EQ(folder.Settings().ReadString("AlfaMasks", "Mask Factor 1", ""), "0.5, 3, 1, 0");
    manager.FormInitiate();
    // FormInitiate resets the selection kind to 0, after which an update has nothing to write.
    EXPECT_EQ(masks.SelectedKind, 0);
    EXPECT_FALSE(masks.UpdateAlphaMasks());
}

TEST_F(IniManagerMasksTest, TheChosen32BitOverlaysF1ReachesTheEntriesOfItsSplitFiles)
{
    // Written before Start so it is already in the masks folder; both pixels have alpha 255.
    SaveBmp32({{0, 0, 0, 255}, {10, 20, 30, 255}}, folder.Path("Masks/o32_a.bmp")); // B, G, R, A
    Start();
    // m_32BitMask at alpha position 2 and o_32BitOverlay at overlay position 1 are the entries the
    // chosen 32-bit overlay is drawn through.
    form.SetItems(Control::AlphaMask, {"m_None", "m_a", "m_32BitMask"});
    form.SetItems(Control::Overlay, {"o_None", "o_32BitOverlay"});
    // Adding the 32-bit overlay also selects it, so the updates below write to o32_a.
    ASSERT_TRUE(masks.AddMaskFile(MaskList::Overlays32, folder.Path("Masks/o32_a.bmp")));
    ASSERT_EQ(form.Items(Control::Overlay32), (Texts{"o32_None", "o32_a"}));
    // A fully opaque picture shows a black alpha preview.
    EXPECT_TRUE(manager.ui->MaskEditPreview->isHidden());
    EXPECT_FALSE(Child<TImage32>("MaskEdit32BitPreview")->isHidden());
    EXPECT_EQ(Child<TImage32>("Overlay32BitAlphaPreview")->Bitmap().Width(), 2);
    EXPECT_EQ(Child<TImage32>("Overlay32BitAlphaPreview")->Bitmap().PixelAt(1, 0) & 0xFFFFFF, 0u);
    // The pixel stored as B 10, G 20, R 30, A 255 reads back as 0xFF1E140A: alpha FF, then 30, 20
    // and 10 in hex.
    EXPECT_EQ(manager.ui->Overlay32BitPreview->Bitmap().PixelAt(1, 0), 0xFF1E140Au); // A, R, G, B
    // A picture smaller than its box is shown at its own size, not enlarged.
    for (const char* preview :
         {"Overlay32BitPreview", "Overlay32BitAlphaPreview", "MaskEdit32BitPreview"}) {
        // The picture is 2 by 1, smaller than each box, so each box shows it at 2 by 1.
        const TSize shown = Child<TImage32>(preview)->DisplayedBitmapSize();
        EXPECT_EQ(std::pair(shown.Width, shown.Height), std::pair(2, 1)) << preview;
    }
    // Cancel only swaps the previews back; the selection stays, since the update below still
    // writes o32_a's entry.
    manager.ui->CancelMaskEdit->click();
    EXPECT_FALSE(manager.ui->MaskEditPreview->isHidden());
    EXPECT_TRUE(Child<TImage32>("MaskEdit32BitPreview")->isHidden());

    // Only the 32-bit overlay chosen in the main window is drawn through the split files.
    Type({"0.75", "10"});
    ASSERT_TRUE(masks.UpdateAlphaMasks());
    // o32_a is combo item 1, so its F1 and F2 land in columns 0 and 1 at position 1.
    EXPECT_EQ(engine.MaskFactorTables.overlay32[0][1], 0.75f);
    EXPECT_EQ(engine.MaskFactorTables.overlay32[1][1], 10.0f);
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[0][2], 0.0f) << "o32_a is not chosen";
    // With o32_a chosen in the main window, an update also writes its F1 to m_32BitMask at alpha
    // position 2 and to o_32BitOverlay at overlay position 1.
    form.SetItemIndex(Control::Overlay32, 1);
    Type({"0.5", "10"});
    ASSERT_TRUE(masks.UpdateAlphaMasks());
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[0][2], 0.5f);
    EXPECT_EQ(engine.MaskFactorTables.overlay[0][1], 0.5f);
    // Position 1 of the alpha table belongs to m_a and keeps the 2 from the settings.
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[0][1], 2.0f) << "m_a untouched";
}

TEST_F(IniManagerMasksTest, ReadMaskFactorsStoresAtTheComboPositionOfTheEntrysName)
{
    Start();
    // The settings file the fixture wrote, read straight from the folder.
    const IniFile settings = folder.Settings();
    // Overlays 1 and 2 are both o_x, the combo's items 1 and 2; o_bad has no file.
    ASSERT_EQ(form.Items(Control::Overlay), (Texts{"o_None", "o_x", "o_x"}));
    // Cleared so the checks below show exactly which position each read fills.
    engine.MaskFactorTables = {};
    // Entry 2's text "7, 1" is padded with zeros to four factors and stored at combo item 2 only;
    // item 1, though it has the same name, stays zero.
    EXPECT_EQ(masks.ReadMaskFactors(settings, 2, MaskList::Overlays),
              (std::array<float, 4>{7, 1, 0, 0}));
    EXPECT_EQ(TableEntry(engine, MaskList::Overlays, 2), (std::array<float, 4>{7, 1, 0, 0}));
    EXPECT_EQ(TableEntry(engine, MaskList::Overlays, 1), (std::array<float, 4>{}));
    EXPECT_EQ(masks.ReadMaskFactors(settings, 1, MaskList::Overlays),
              (std::array<float, 4>{0.25f, 3, 0, 0}));
    EXPECT_EQ(TableEntry(engine, MaskList::Overlays, 1), (std::array<float, 4>{0.25f, 3, 0, 0}));

    const Engine::MaskFactors before = engine.MaskFactorTables;
    // Entry 1 of the alpha masks is m_gone: its factors are returned, but with no combo item no
    // table entry changes.
    EXPECT_EQ(masks.ReadMaskFactors(settings, 1, MaskList::AlphaMasks),
              (std::array<float, 4>{9, 9, 9, 9}))
        << "m_gone reads, but is in no combo item";
    // 3 is o_bad's entry with the text "abc", 4 and 100 are past the count of three, and 0 is
    // below the first entry; each reads as false.
    for (int index : {3, 4, 0, 100})
        EXPECT_FALSE(masks.ReadMaskFactors(settings, index, MaskList::Overlays)) << index;
    EXPECT_EQ(engine.MaskFactorTables.alphaMask, before.alphaMask);
    EXPECT_EQ(engine.MaskFactorTables.overlay, before.overlay);

    // A load puts the file's factors back over unsaved edits.
    engine.MaskFactorTables.alphaMask[0][1] = 42;
    // The 42 written by hand at m_a's position is an unsaved change, which this load overwrites
    // from the file.
    manager.FormInitiate();
    EXPECT_EQ(TableEntry(engine, MaskList::AlphaMasks, 1), (std::array<float, 4>{2, 0.5f, -1, 1}));
}

TEST_F(IniManagerMasksTest, MissingMaskPicturesAreReportedAndTheFactorsStillShown)
{
    Start();
    for (QTreeWidget* view :
         {Child<QTreeWidget>("AlphaMaskList"), Child<QTreeWidget>("OverlayList")}) {
        SCOPED_TRACE(view->objectName().toStdString());
        answerer.boxes.clear();
        // Row 0 of the alpha list is m_gone and row 2 of the overlays is o_bad; clicking either
        // raises one message.
        Click(view, view == Child<QTreeWidget>("AlphaMaskList") ? 0 : 2);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text, "The mask could not be found.");
    }
    // After the loop the boxes hold the last click's values. o_bad's factor text "abc" does not
    // read, so F1 shows the default 1.
    EXPECT_EQ(manager.ui->FirstFactor->text(), "1") << "o_bad's defaults";
    // Overlays take two factors, so F3 is disabled and blank.
    EXPECT_FALSE(manager.ui->ThirdFactor->isEnabled());
    EXPECT_EQ(manager.ui->ThirdFactor->text(), "");
    EXPECT_EQ(Child<QGroupBox>("MaskEdit")->title(), " Overlay Edit [o_bad]");
}

TEST_F(IniManagerMasksTest, EachFactorCaptionStandsOverItsBoxAndTheNamesHaveTheRoom)
{
    Start();
    // Shown and given an event pass so the layout assigns real geometry before positions are
    // compared.
    manager.show();
    Child<QTabWidget>("ManagerPages")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(kFactorBoxes[f]);
        const QWidget* caption = Child<QWidget>(kFactorCaptions[f]);
        const QWidget* box = Child<QWidget>(kFactorBoxes[f]);
        // Both corners are mapped into the manager's coordinates, so caption and box compare in
        // one frame whatever their parents.
        const QPoint at = caption->mapTo(&manager, QPoint(0, 0));
        const QRect boxRect(box->mapTo(&manager, QPoint(0, 0)), box->size());
        // The caption's left edge lies within the box's width, and its top lies above the box.
        EXPECT_GE(at.x(), boxRect.left());
        EXPECT_LT(at.x(), boxRect.right());
        EXPECT_LT(at.y(), boxRect.top());
    }
    // Every column fits the list; the names get the room the factors leave.
    for (const char* name :
         {"AlphaMaskList", "OverlayList", "SourceMaskList", "Overlay32BitList"}) {
        SCOPED_TRACE(name);
        const QTreeWidget* view = Child<QTreeWidget>(name);
        // The header's total length fits the viewport, so no column runs past the visible width.
        EXPECT_LE(view->header()->length(), view->viewport()->width());
        // The name column is at least twice as wide as the first factor column.
        EXPECT_GE(view->header()->sectionSize(0), 2 * view->header()->sectionSize(1));
    }
}

TEST_F(IniManagerMasksTest, TheHelpPanelAndItsButtonBelongToTheMasksPage)
{
    Start();
    // The help button is hidden on page 0 and shown only while page 1 is current.
    EXPECT_TRUE(manager.ui->ShowMaskInfo->isHidden());
    Child<QTabWidget>("ManagerPages")->setCurrentIndex(1);
    EXPECT_FALSE(manager.ui->ShowMaskInfo->isHidden());
    manager.ui->ShowMaskInfo->click();
    EXPECT_FALSE(manager.ui->MaskInfoPanel->isHidden());
    // The button's caption follows the panel's state on each click.
    EXPECT_EQ(manager.ui->ShowMaskInfo->text(), "Hide mask info");
    EXPECT_TRUE(Child<QPlainTextEdit>("MaskInfo")
                    ->toPlainText()
                    .startsWith("Masks pameters:\nF1 = multiplication factor"));
    manager.ui->ShowMaskInfo->click();
    EXPECT_TRUE(manager.ui->MaskInfoPanel->isHidden());
    EXPECT_EQ(manager.ui->ShowMaskInfo->text(), "Show mask info");
    Child<QTabWidget>("ManagerPages")->setCurrentIndex(2);
    EXPECT_TRUE(manager.ui->ShowMaskInfo->isHidden());
}

TEST_F(IniManagerMasksTest, PreviewsShowTheSelectedPictureWithItsNameAndSize)
{
    Start();
    SaveBmp(MakeNoise(30, 20), folder.Path("Pictures/lib.bmp"));
    // SaveJpeg returns an empty text when the save succeeds.
    ASSERT_EQ(SaveJpeg(Bitmap24(3, 2), folder.Path("Pictures/small.jpg"), 90), "");
    WriteFileText(folder.Path("Pictures/broken.jpg"), "not a jpeg");
    const struct {
        std::string path;
        const char* size;
    } cases[] = {
        {folder.Path("Pictures/lib.bmp"), "Size: 30 x 20"},
        {folder.Path("Pictures/broken.jpg"), "Size: unknown"},
        {folder.Path("Pictures/small.jpg"), "Size: 3 x 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case appends its path, makes it current and emits the click, as the user would pick
        // it.
        manager.ui->ValidEntries->addItem(QString::fromStdString(c.path));
        manager.ui->ValidEntries->setCurrentRow(manager.ui->ValidEntries->count() - 1);
        emit manager.ui->ValidEntries->itemClicked(manager.ui->ValidEntries->currentItem());
        EXPECT_EQ(manager.previews->EntryPictureSize->text().toStdString(), c.size);
        EXPECT_EQ(manager.previews->EntryPictureName->text().toStdString(),
                  ExtractFileName(c.path));
        // Only a picture that cannot be read leaves the preview empty.
        EXPECT_EQ(manager.previews->EntryPicture->pixmap().isNull(),
                  c.size == std::string("Size: unknown"));
    }
    // The last case, the 3 by 2 JPEG, is shown at its own size.
    EXPECT_EQ(manager.previews->EntryPicture->pixmap().size(), QSize(3, 2)) << "not enlarged";

    // A source history entry: shown when its file exists, else nothing changes.
    Child<QListWidget>("SourceFiles")
        ->addItem(QString::fromStdString(folder.Path("Pictures/lib.bmp")));
    Child<QListWidget>("SourceFiles")
        ->addItem(QString::fromStdString(folder.Path("Pictures/gone.bmp")));
    // Row 1 names a file that does not exist, so clicking it leaves row 0's name and picture in
    // place.
    for (int row : {0, 1}) {
        Child<QListWidget>("SourceFiles")->setCurrentRow(row);
        emit Child<QListWidget>("SourceFiles")
            ->itemClicked(Child<QListWidget>("SourceFiles")->currentItem());
        EXPECT_EQ(manager.previews->SourcePictureName->text(), "lib.bmp") << row;
        EXPECT_FALSE(manager.previews->SourcePicture->pixmap().isNull()) << row;
    }
}
