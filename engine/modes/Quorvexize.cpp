// SPDX-License-Identifier: GPL-3.0-or-later
// The sub-picture decomposition: the picture of the "Quorvex " page cut into square
// pieces that become the library "Temporary", read and analysed at once.
#include "Engine.h"
#include "library/LibraryList.h"

#include "FileSystem.h"
#include "NumberText.h"
#include "PictureDecoders.h"
#include "PictureFile.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {

constexpr char kTemporaryLibrary[] = "Temporary";
constexpr int kBlendGaugeMax = 100;     // `BlendAmount`: 0..100
constexpr int kVariationGaugeMax = 20;  // `Variation`: 1..20
// The gauge moves and the abort is seen this often.
constexpr std::size_t kPiecesPerGaugeStep = 10;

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
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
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
    if (busy.Refused())
        return;
    AbortRequested = false;
    host_.SetGlyph(Control::Quorvexize, "Cancel");
    host_.SetStatus("Decomposing picture...");
    std::vector<std::string> pieces;
    std::vector<DecodedPicture> decoded;
    int cut = 0;
    const bool complete = WritePieces(plan, pieces, cut, decoded);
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
    // Reading the library analyses it, which takes the pieces from here; the analysis
    // below does so when the reading did not.
    DecodedPieces = std::move(decoded);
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
// as many as a library holds; `cut` counts every piece the picture gives. The pieces are
// encoded and written on all cores a batch at a time, without waiting for the disk (the
// library can be cut again), and each is decoded from its bytes for the analysis while
// they fit a memory budget. Between two batches the gauge moves and an abort is seen.
// Returns false when a piece cannot be saved (said in a message) or on abort.
bool Engine::WritePieces(const Decomposition& plan, std::vector<std::string>& pieces, int& cut,
                         std::vector<DecodedPicture>& decoded)
{
    const Bitmap24& picture = SubPictureSource;
    const double total = double(DivisionsAcross) * DivisionsDown;
    struct Corner {
        int x, y;
    };
    std::vector<Corner> corners;
    for (int a = 1; a <= DivisionsAcross; ++a)
        for (int b = 1; b <= DivisionsDown; ++b) {
            const int x = (a - 1) * plan.pitch, y = (b - 1) * plan.pitch;
            if (picture.Width() < x + plan.side || picture.Height() < y + plan.side)
                continue;
            ++cut;
            if (int(corners.size()) < EngineLimits::kLibraryPictures)
                corners.push_back({x, y});
        }

    const int quality = std::clamp(ResultJpegQuality, 1, 100);
    const std::size_t pieceBytes = PictureBytes(plan.side, plan.side);
    const std::size_t keptPieces =
        pieceBytes > 0 ? std::min(corners.size(), FittedPictures::kBudgetBytes / pieceBytes) : 0;
    decoded.assign(corners.size() + 1, DecodedPicture{});
    std::vector<std::string> errors(corners.size());
    for (std::size_t first = 0; first < corners.size(); first += kPiecesPerGaugeStep) {
        const std::size_t last = std::min(corners.size(), first + kPiecesPerGaugeStep);
        std::vector<std::size_t> batch(last - first);
        std::iota(batch.begin(), batch.end(), first);
        QtConcurrent::blockingMap(batch, [&](const std::size_t& k) {
            const std::string file = TempFolder + plan.prefix + std::to_string(k + 1) + ".jpg";
            Bitmap24 piece(plan.side, plan.side);
            const Corner corner = corners[k];
            CopyRect(piece, 0, 0, picture,
                     {corner.x, corner.y, corner.x + plan.side, corner.y + plan.side});
            std::string bytes;
            if (const std::string error = EncodeJpeg(piece, quality, {}, bytes); !error.empty()) {
                errors[k] = "Cannot write the file " + file + ": " + error;
                return;
            }
            errors[k] = SavePictureBytes(file, bytes, Durability::Unsynced);
            if (!errors[k].empty() || k >= keptPieces)
                return;
            DecodeLimits limits;
            limits.maxPixels = kMaxLibraryPicturePixels;
            Decoded d = DecodeJpeg(
                FileBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), file,
                limits);
            if (!d.Failed())
                decoded[k + 1] = {file, std::move(d.picture)};
        });
        for (std::size_t k = first; k < last; ++k) {
            if (!errors[k].empty()) {
                host_.Warning(errors[k]);
                return false;
            }
            pieces.push_back(TempFolder + plan.prefix + std::to_string(k + 1) + ".jpg");
        }
        Gauge().Set(int(last), total);
        PumpMessages();
        if (AbortRequested)
            return false;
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
