// SPDX-License-Identifier: GPL-3.0-or-later
// The sub-picture decomposition: the picture of the "Quorvex " page cut into square
// pieces that become the library "Temporary", read and analysed at once.
#include "Engine.h"
#include "library/LibraryList.h"

#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"

#include <algorithm>

namespace {

constexpr char kTemporaryLibrary[] = "Temporary";
constexpr int kBlendGaugeMax = 100;     // `BlendAmount`: 0..100
constexpr int kVariationGaugeMax = 20;  // `Variation`: 1..20
constexpr int kPiecesPerGaugeStep = 10; // the gauge moves and the abort is seen this often

// A prefix that names a file in the temporary folder, never a path out of it.
bool IsUsablePrefix(const std::string& prefix)
{
    return std::none_of(prefix.begin(), prefix.end(),
                        [](char c) { return c == '/' || std::uint8_t(c) < 0x20; });
}

} // namespace

/// What one decomposition cuts: pieces of `side` pixels every `pitch` pixels, named
/// `prefix` + k + ".jpg" in the temporary folder.
struct Engine::Decomposition {
    int side = 0, pitch = 0;
    std::string prefix;
};

void Engine::StartQuorvexize()
{
    const MosaicOptions options = host_.Options();
    if (!SubPictureLoaded || SingleCellMode) {
        host_.Warning("Quorvex does not work with a single cell");
        return;
    }
    if (DivisionsAcross < 10 &&
        !host_.Question("Number of divisions is low (" + std::to_string(DivisionsAcross) +
                        "). Do you want to continue?"))
        return;
    Decomposition plan;
    if (!CheckDecomposition(options, plan))
        return;

    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    AbortRequested = false;
    host_.SetGlyph(Control::Quorvexize, "Cancel");
    host_.SetStatus("Decomposing picture...");
    std::vector<std::string> pieces;
    int cut = 0;
    const bool complete = WritePieces(plan, pieces, cut);
    Gauge().Clear();
    if (complete || AbortRequested) {
        // An aborted decomposition still lists the pieces written so far.
        const std::string listFile = LibrariesFolder + kTemporaryLibrary + ".lst";
        if (const std::string error = WriteLibraryList(listFile, pieces); !error.empty()) {
            host_.Warning(error);
            EndDecomposition(" Ready");
            return;
        }
    }
    if (!complete) {
        EndDecomposition(" Ready");
        return;
    }
    if (cut > int(pieces.size()))
        host_.Information("The picture gives " + std::to_string(cut) +
                          " pieces, but a library "
                          "holds at most " +
                          std::to_string(pieces.size()) + ": the first " +
                          std::to_string(pieces.size()) + " pieces were kept.");
    LibraryDirty = true;
    if (!SelectTemporaryLibrary(options, kTemporaryLibrary,
                                LibrariesFolder + kTemporaryLibrary + ".lst")) {
        EndDecomposition(" Ready");
        return;
    }
    host_.SetGaugePosition(Control::BlendAmount, kBlendGaugeMax);
    host_.SetGaugePosition(Control::Variation, kVariationGaugeMax - 20);
    LoadPicture();
    DatabaseRead();
    if (BlendAndAccuracyHook)
        BlendAndAccuracyHook();
    AnalyseLibrary();
    ShowColourMap();
    EndDecomposition("Ready");
}

// Refuses, with a message, divisions and piece sizes that would cut no piece, and a
// file name prefix that would leave the temporary folder.
bool Engine::CheckDecomposition(const MosaicOptions& options, Decomposition& plan)
{
    plan.side = SubCellSide(options);
    plan.prefix = options.subCellPrefixOn ? options.subCellPrefix : "Temp_";
    if (!IsUsablePrefix(plan.prefix)) {
        host_.Warning("The sub-cell file name prefix \"" + plan.prefix +
                      "\" cannot be used in a file name.");
        return false;
    }
    const int width = SubPictureSource.Width(), height = SubPictureSource.Height();
    plan.pitch = SubPiecePitch(plan.side);
    if (DivisionsAcross < 1 || DivisionsDown < 1 || plan.pitch < 1 || plan.side > width ||
        plan.side > height) {
        host_.Warning("No piece of " + std::to_string(plan.side) + " x " +
                      std::to_string(plan.side) + " pixels can be cut from the picture in " +
                      std::to_string(DivisionsAcross) + " x " + std::to_string(DivisionsDown) +
                      " divisions.\r\nPlease choose a smaller cell size or fewer divisions.");
        return false;
    }
    return true;
}

// Cuts the pieces column by column, keeping those that lie wholly inside the picture,
// as many as a library holds; `cut` counts every piece the picture gives. Returns false
// when a piece cannot be saved (said in a message) or on abort.
bool Engine::WritePieces(const Decomposition& plan, std::vector<std::string>& pieces, int& cut)
{
    const Bitmap24& picture = SubPictureSource;
    const double total = double(DivisionsAcross) * DivisionsDown;
    Bitmap24 piece(plan.side, plan.side);
    for (int a = 1; a <= DivisionsAcross; ++a)
        for (int b = 1; b <= DivisionsDown; ++b) {
            const int x = (a - 1) * plan.pitch, y = (b - 1) * plan.pitch;
            if (picture.Width() < x + plan.side || picture.Height() < y + plan.side)
                continue;
            ++cut;
            if (int(pieces.size()) == EngineLimits::kLibraryPictures)
                continue;
            const int k = int(pieces.size()) + 1;
            const std::string file = TempFolder + plan.prefix + std::to_string(k) + ".jpg";
            CopyRect(piece, 0, 0, picture, {x, y, x + plan.side, y + plan.side});
            if (const std::string error = SaveJpeg(piece, file, ResultJpegQuality);
                !error.empty()) {
                host_.Warning(error);
                return false;
            }
            pieces.push_back(file);
            if (k % kPiecesPerGaugeStep == 0) {
                Gauge().Set(k, total);
                if (AbortRequested)
                    return false;
            }
            host_.PumpMessages();
        }
    return true;
}

bool Engine::SelectTemporaryLibrary(const MosaicOptions& options, const std::string& name,
                                    const std::string& listFile)
{
    const auto& items = options.libraryItems;
    if (const auto found = std::find(items.begin(), items.end(), name); found != items.end()) {
        const int index = int(found - items.begin());
        if (index < EngineLimits::kLibraryLists) {
            LibraryPathTable[std::size_t(index)] = listFile;
            host_.SetComboIndex(Control::Library, index);
            return true;
        }
    }
    const int slot = NextLibrarySlot(options);
    if (slot >= EngineLimits::kLibraryLists) {
        host_.Warning("No more than " + std::to_string(EngineLimits::kLibraryLists) +
                      " libraries can be listed, so the cells cannot become a library. "
                      "Please remove a library first.");
        return false;
    }
    LibraryPathTable[std::size_t(slot)] = listFile;
    host_.AddComboItem(Control::Library, name);
    return true;
}

void Engine::EndDecomposition(std::string_view status)
{
    AbortRequested = false;
    host_.SetGlyph(Control::Quorvexize, "Create");
    host_.SetStatus(status);
}
