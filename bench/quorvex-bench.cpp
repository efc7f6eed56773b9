// SPDX-License-Identifier: GPL-3.0-or-later
// Times the library analysis: pictures per second over a folder of pictures analysed
// as a library with 48-pixel square cells, and, when metapixel-prepare is on the PATH,
// that program preparing the same pictures at the same size in the same run. Then
// times a whole run with that library, from the query to the saved JPEG, its cell
// rendering alone, the same run by pixel comparison in the same engine, and, when
// metapixel is on the PATH, metapixel making the same mosaic from the same pictures.
// Then the same print blended through the blurred source, made in one part and in
// seven: with "Always blur" at 100, and through a source mask as the alpha at 25.
//
// Then it times cutting a large generated picture into 5000 pieces read as a library
// ("Quorvexize !"), and resizing generated 12-Mpixel JPEG pictures to 60 x 60 copies.
//
// Usage: quorvex-bench [--generate N | --library DIR | DIR] [--source FILE]
//                      [--threads N] [--resize N] [--blur-print N]
//   --generate N    writes N varied 320 x 240 JPEG pictures (always the same ones) into
//                   a temporary folder, removed at the end, and times those
//   --library DIR   times the ".jpg", ".jpeg" and ".bmp" pictures of this folder (a
//                   bare DIR does the same)
//   --source FILE   the source picture of the runs (default: the first picture)
//   --threads N     the threads of the engine's pool (default: one per core)
//   --resize N      how many 12-Mpixel pictures the resize times (default 24)
//   --blur-print N  the A size (0..5) of the blurred runs, at 300 dpi (default 3: A3)
#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCellSide = 48;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;

// The engine's windows, reduced to nothing: the bench shows no progress.
class SilentHost : public EngineHost {
  public:
    MosaicOptions options;
    MosaicOptions Options() override { return options; }
    void SetStatus(std::string_view) override {}
    void SetGaugeWidth(int) override {}
    void SetTitle(std::string_view) override {}
    void SetGlyph(Control, std::string_view) override {}
    std::string LabelText(Control) override { return ""; }
    void AddRunLogLine(const std::string&, std::size_t) override {}
    void SetEnabled(Control, bool) override {}
    void SetCaption(std::string_view) override {}
    void SetLabel(Control, std::string_view, TextColour) override {}
    void SetLabelColour(Control, TextColour) override {}
    void SetCheckBox(Control, bool, std::string_view) override {}
    void SetGaugePosition(Control, int) override {}
    void SetRadioGroupIndex(Control, int) override {}
    void SetComboIndex(Control, int) override {}
    void SetComboItems(Control, const std::vector<std::string>&, int) override {}
    void AddComboItem(Control, std::string_view) override {}
    void SetVisible(Control, bool) override {}
    void SetCursor(Control, Cursor) override {}
    void SetListItems(Control, const std::vector<std::string>&) override {}
    void SetButtonText(Control, std::string_view) override {}
    void ShowPage(Control, int) override {}
    void ShowFolder(Control, const std::string&) override {}
    void SetProgressBar(Control, int, int) override {}
    void ShowPicture(Control, const Bitmap24&) override {}
    void ShowBoardArea(const Bitmap24&, const PixelRect&) override {}
    void PlacePreviewFrame(int, int, int) override {}
    void ShowCellEditor(const Bitmap24&, int, int) override {}
    std::optional<std::string> AskForPictureFile(const std::string&) override
    {
        return std::nullopt;
    }
    void ShowWarning(std::string_view text) override
    {
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    }
    void ShowInformation(std::string_view) override {}
    bool AskQuestion(std::string_view) override { return false; }
    void PumpMessages() override {}
};

std::uint8_t Channel(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

// A gradient between two colours, a few soft-edged blobs and noise, all drawn from the
// picture's own seed, so every run writes the same pictures.
Bitmap24 GeneratedPicture(int index)
{
    std::mt19937 random(std::uint32_t(index) * 2654435761u + 12345u);
    const auto draw = [&](int n) { return int(random() % std::uint32_t(n)); };
    Bitmap24 picture(kPictureWidth, kPictureHeight);
    const int from[3] = {draw(256), draw(256), draw(256)};
    const int to[3] = {draw(256), draw(256), draw(256)};
    const bool across = draw(2) == 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const double t = across ? double(x) / kPictureWidth : double(y) / kPictureHeight;
            const auto mix = [&](int c) { return int(from[c] + (to[c] - from[c]) * t); };
            picture.SetPixel(x, y, {Channel(mix(0)), Channel(mix(1)), Channel(mix(2))});
        }
    for (int blob = 3 + draw(4); blob > 0; --blob) {
        const int cx = draw(kPictureWidth), cy = draw(kPictureHeight), radius = 10 + draw(60);
        const Rgb8 colour{Channel(draw(256)), Channel(draw(256)), Channel(draw(256))};
        for (int y = std::max(cy - radius, 0); y < std::min(cy + radius, kPictureHeight); ++y)
            for (int x = std::max(cx - radius, 0); x < std::min(cx + radius, kPictureWidth); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius)
                    picture.SetPixel(x, y, colour);
    }
    for (int y = 0; y < kPictureHeight; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        for (int i = 0; i < kPictureWidth * 3; ++i)
            p[i] = Channel(p[i] + draw(25) - 12);
    }
    return picture;
}

bool GeneratePictures(const std::string& folder, int count)
{
    std::vector<int> indexes(static_cast<std::size_t>(count));
    std::iota(indexes.begin(), indexes.end(), 0);
    std::vector<std::string> errors(indexes.size());
    QtConcurrent::blockingMap(indexes, [&](const int& i) {
        const std::string name = folder + "picture" + std::to_string(100000 + i) + ".jpg";
        errors[std::size_t(i)] = SaveJpeg(GeneratedPicture(i), name, 85);
    });
    for (const std::string& error : errors)
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    return true;
}

std::vector<std::string> PicturesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.bmp"})
        for (const std::string& name : FindFiles(folder, pattern))
            paths.push_back(folder + name);
    return paths;
}

double AnalysisSeconds(const std::vector<std::string>& paths, const std::string& emptyFolder)
{
    SilentHost host;
    Engine engine(host);
    engine.MasksFolder = emptyFolder; // no mask: every pixel counts
    engine.CellWidth = engine.CellHeight = kCellSide;
    engine.LibraryCount = int(paths.size());
    std::copy(paths.begin(), paths.end(), engine.CellFileNames.begin() + 1);
    engine.LibraryDirty = true;
    const auto start = Clock::now();
    engine.AnalyseLibrary();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine's windows for a timed run: nothing is shown, but the time spent drawing
// the cells (from " Building photo mosaic..." to the next status) is added up.
class RenderTimingHost : public SilentHost {
  public:
    double renderSeconds = 0;
    void SetStatus(std::string_view text) override
    {
        const auto now = Clock::now();
        if (rendering_)
            renderSeconds += std::chrono::duration<double>(now - renderStart_).count();
        rendering_ = text == " Building photo mosaic...";
        renderStart_ = now;
    }

  private:
    bool rendering_ = false;
    Clock::time_point renderStart_;
};

// Starts a new peak of the process's resident memory (Linux 4.0 and later); false
// where the system cannot.
bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    return static_cast<bool>(clear << "5" << std::flush);
}

// The peak resident memory since the last reset, in MB; -1 when unknown.
double PeakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// " peak_mb=..." for the work done since ResetPeakMemory, when that could be measured.
std::string PeakText(bool reset)
{
    const double mb = PeakMemoryMb();
    if (!reset || mb < 0)
        return "";
    char text[48];
    std::snprintf(text, sizeof text, " peak_mb=%.0f", mb);
    return text;
}

struct RunMeasure {
    int cells = 0, width = 0, height = 0;
    double seconds = 0, renderSeconds = 0;
    std::string peak; ///< PeakText of the run alone
};

// Whole runs end to end, to the saved JPEG: `source` (enlarged) as the source of an A4
// mosaic at 450 dpi with 48-pixel cells (two parts; a 4:3 source fills the height of
// the landscape sheet, 4944 x 3696 pixels), by colour and then by pixel
// comparison in the same engine, as a user who switches to pixel comparison would.
class RunSession {
  public:
    RunSession(const std::vector<std::string>& paths, const std::string& source,
               const std::string& work)
    {
        engine_.MasksFolder = work;
        engine_.TempFolder = work;
        engine_.ResultFolder = work + "results";
        engine_.SettingsFile = work + "Quorvex.ini";
        engine_.LibraryCount = int(paths.size());
        std::copy(paths.begin(), paths.end(), engine_.CellFileNames.begin() + 1);
        engine_.LibraryDirty = true;
        host_.options.densityIndex = 12;
        host_.options.autosave = true;
        host_.options.sourceFile = source;
    }

    // One run as it stands, timed with its peak memory.
    RunMeasure TimedRun()
    {
        RunMeasure measure;
        measure.cells = engine_.CellsAcross * engine_.CellsDown;
        measure.width = engine_.ResultWidth;
        measure.height = engine_.ResultHeight;
        const bool reset = ResetPeakMemory();
        const auto start = Clock::now();
        engine_.CreateMosaic();
        measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        measure.peak = PeakText(reset);
        return measure;
    }

    // With `scaledSource` not empty the source is also saved there at the result's
    // size, for metapixel.
    RunMeasure Run(bool pixelComparison, const std::string& scaledSource = {})
    {
        host_.options.pixelComparison = pixelComparison;
        host_.renderSeconds = 0;
        engine_.LoadPicture();
        // Timed above: the run measures query, cells, blend and saving (the pixel
        // comparison indexes the library in every run, so its run includes that).
        if (!pixelComparison)
            engine_.AnalyseLibrary();
        RunMeasure measure = TimedRun();
        measure.renderSeconds = host_.renderSeconds;
        if (!scaledSource.empty()) {
            Bitmap24 scaled(measure.width, measure.height);
            StretchDraw(scaled, engine_.SourceCopy);
            if (const std::string error = SaveJpeg(scaled, scaledSource, 95); !error.empty())
                std::fprintf(stderr, "%s\n", error.c_str());
        }
        return measure;
    }

    // A run whose blend goes through the blurred source at `amount` (`alpha`: through a
    // generated source mask as the alpha, else "Blend" at 50), as a print of size
    // `printSize` (an index of kPrintShortSideMm) at 300 dpi, made in `parts` parts: the
    // split limit is set so that the result needs that many. Times the run alone, the
    // library being analysed before it.
    RunMeasure RunBlurred(int printSize, int amount, bool alpha, int parts, int& madeParts)
    {
        MosaicOptions& o = host_.options;
        const MosaicOptions kept = o;
        o.pixelComparison = false;
        o.printSizeIndex = printSize;
        o.densityIndex = 10; // 300 dpi
        o.alwaysBlur = true;
        o.blurAmount = amount;
        o.blend = !alpha;
        o.blendGauge = 50;
        o.useAsAlpha = alpha;
        o.sourceMaskIndex = alpha ? 1 : 0;
        o.sourceMaskName = "s_Bench";
        if (alpha) {
            Bitmap24 mask(64, 48);
            StretchDraw(mask, GeneratedPicture(3));
            if (const std::string error = SaveBmp(mask, engine_.MasksFolder + "s_Bench.bmp");
                !error.empty())
                std::fprintf(stderr, "%s\n", error.c_str());
        }
        engine_.LoadPicture();
        engine_.AnalyseLibrary();
        engine_.CalculateSize(engine_.SourceCopy.Width(), engine_.SourceCopy.Height());
        // The split follows the limit alone, whatever memory the machine has.
        engine_.AvailableMemory = [] { return 0; };
        const int megabytes = std::max(engine_.ResultMegabytes, 1);
        engine_.SplitLimitMegabytes = megabytes;
        for (int limit = 1; parts > 1 && limit < megabytes; ++limit)
            if (megabytes / limit + 1 == parts) {
                engine_.SplitLimitMegabytes = limit;
                break;
            }
        const RunMeasure measure = TimedRun();
        madeParts = engine_.PartCount;
        o = kept;
        return measure;
    }

  private:
    RenderTimingHost host_;
    Engine engine_{host_};
};

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t begin = 0; begin <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string candidate = folders.substr(begin, end - begin) + "/" + program;
        if (end > begin && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// Runs the program with its output discarded; nullopt when it cannot start or fails.
std::optional<double> RunSeconds(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string MakeTemporaryFolder(const char* stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern + "/" : "";
}

// The windows of the sub-picture page, as far as a decomposition needs them: the
// picture to open, and the library combo the pieces become an item of.
class DecompositionHost : public SilentHost {
  public:
    std::string picture;
    std::optional<std::string> AskForPictureFile(const std::string&) override { return picture; }
    void SetComboIndex(Control control, int index) override
    {
        if (control == Control::Library)
            options.libraryIndex = index;
    }
    void AddComboItem(Control control, std::string_view item) override
    {
        if (control != Control::Library)
            return;
        options.libraryItems.emplace_back(item);
        options.libraryIndex = int(options.libraryItems.size()) - 1;
    }
};

struct Timed {
    int count = 0;
    double seconds = 0;
    std::string peak; ///< PeakText of the timed work
};

// A generated picture of 4800 x 2448 pixels cut into 48-pixel pieces, 100 across and
// 51 down, of which a library keeps 5000, read and analysed as the library.
Timed QuorvexizeSeconds(const std::string& work)
{
    const std::string folder = work + "quorvexize/";
    for (const char* sub : {"Libraries", "Temp", "Masks"})
        ForceDirectories(folder + sub);
    DecompositionHost host;
    host.picture = folder + "large.bmp";
    Bitmap24 large(4800, 2448);
    StretchDraw(large, GeneratedPicture(7));
    if (const std::string error = SaveBmp(large, host.picture); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    Engine engine(host);
    engine.LibrariesFolder = folder + "Libraries/";
    engine.TempFolder = folder + "Temp/";
    engine.MasksFolder = folder + "Masks/";
    engine.SettingsFile = folder + "Quorvex.ini";
    engine.SeedFromClock = false;
    host.options.subCellSizeIndex = 8; // 48 x 48
    host.options.divisionsGauge = 100;
    engine.SourceRead();
    engine.SetDivisions();
    const auto start = Clock::now();
    engine.StartQuorvexize();
    return {engine.LibraryCount, std::chrono::duration<double>(Clock::now() - start).count(), {}};
}

// `count` generated 4000 x 3000 JPEG pictures resized into 60 x 60 copies.
Timed ResizeSeconds(const std::string& work, int count)
{
    const std::string folder = work + "resize/";
    ForceDirectories(folder + "copies");
    ForceDirectories(folder + "Libraries");
    std::vector<int> indexes(std::size_t(std::max(count, 0)));
    std::iota(indexes.begin(), indexes.end(), 0);
    std::vector<std::string> files(indexes.size()), errors(indexes.size());
    QtConcurrent::blockingMap(indexes, [&](const int& i) {
        Bitmap24 photo(4000, 3000);
        StretchDraw(photo, GeneratedPicture(i));
        files[std::size_t(i)] = folder + "photo" + std::to_string(i) + ".jpg";
        errors[std::size_t(i)] = SaveJpeg(photo, files[std::size_t(i)], 90);
    });
    for (const std::string& error : errors)
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return {};
        }
    SilentHost host;
    Engine engine(host);
    engine.NewLibraryFolder = folder + "copies";
    engine.LibrariesFolder = folder + "Libraries/";
    host.options.libraryFiles = files;
    host.options.resizeLibrary = true;
    host.options.resizeIndex = 1; // 60 x 60
    const bool reset = ResetPeakMemory();
    const auto start = Clock::now();
    const bool written = engine.ResizeLibrary();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {written ? count : 0, seconds, PeakText(reset)};
}

// The same blurred print made in one part and in seven, as `name` in one line: both
// times and the ratio of the split run's to the one part's.
void PrintBlurredSplit(RunSession& session, const char* name, int printSize, int amount, bool alpha)
{
    int parts = 0;
    const RunMeasure one = session.RunBlurred(printSize, amount, alpha, 1, parts);
    if (parts != 1) {
        std::fprintf(stderr, "%s: the print was not made in one part\n", name);
        return;
    }
    const RunMeasure split = session.RunBlurred(printSize, amount, alpha, 7, parts);
    std::printf("%s print=A%d dpi=300 blur=%d width=%d height=%d one_part_seconds=%.3f%s "
                "parts=%d seconds=%.3f%s ratio=%.2f\n",
                name, 5 - printSize, amount, one.width, one.height, one.seconds, one.peak.c_str(),
                parts, split.seconds, split.peak.c_str(), split.seconds / one.seconds);
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr,
                 "Usage: quorvex-bench [--generate N | --library DIR | DIR] [--source FILE] "
                 "[--threads N] [--resize N] [--blur-print N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int generate = 0, threads = 0, resize = 24, blurPrint = 3;
    std::string folder, source;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--generate" && i + 1 < argc)
            generate = std::atoi(argv[++i]);
        else if (argument == "--library" && i + 1 < argc && folder.empty())
            folder = argv[++i];
        else if (argument == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (argument == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (argument == "--resize" && i + 1 < argc)
            resize = std::atoi(argv[++i]);
        else if (argument == "--blur-print" && i + 1 < argc)
            blurPrint = std::atoi(argv[++i]);
        else if (!argument.empty() && argument[0] != '-' && folder.empty())
            folder = argument;
        else
            return Usage();
    }
    if (generate < 0 || generate > EngineLimits::kLibraryPictures ||
        (generate == 0) == folder.empty() || threads < 0 || resize < 0 || blurPrint < 0 ||
        blurPrint > 5)
        return Usage();
    if (threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    threads = QThreadPool::globalInstance()->maxThreadCount();
    if (!source.empty() && !FileExists(source)) {
        std::fprintf(stderr, "No source picture %s\n", source.c_str());
        return 1;
    }

    const std::string work = MakeTemporaryFolder("quorvex-bench");
    if (work.empty()) {
        std::fprintf(stderr, "Cannot create a temporary folder\n");
        return 1;
    }
    if (generate > 0) {
        folder = work + "pictures/";
        if (!ForceDirectories(folder) || !GeneratePictures(folder, generate))
            return 1;
    } else if (folder.back() != '/') {
        folder += '/';
    }
    std::vector<std::string> paths = PicturesIn(folder);
    if (int(paths.size()) > EngineLimits::kLibraryPictures)
        paths.resize(std::size_t(EngineLimits::kLibraryPictures));
    if (paths.empty()) {
        std::fprintf(stderr, "No pictures in %s\n", folder.c_str());
        return 1;
    }
    if (source.empty())
        source = paths.front();

    const int n = int(paths.size());
    bool reset = ResetPeakMemory();
    const double ours = AnalysisSeconds(paths, work);
    std::printf("analysis pictures=%d seconds=%.3f pictures_per_second=%.1f%s\n", n, ours, n / ours,
                PeakText(reset).c_str());
    std::fflush(stdout);
    const std::string scaledSource = work + "source.jpg";
    RunSession session(paths, source, work);
    const RunMeasure run = session.Run(false, scaledSource);
    std::printf("run cells=%d width=%d height=%d seconds=%.3f cells_per_second=%.1f threads=%d%s\n",
                run.cells, run.width, run.height, run.seconds, run.cells / run.seconds, threads,
                run.peak.c_str());
    std::printf("render cells=%d seconds=%.3f\n", run.cells, run.renderSeconds);
    std::fflush(stdout);
    const RunMeasure pixel = session.Run(true);
    std::printf("run_pixel cells=%d seconds=%.3f%s\n", pixel.cells, pixel.seconds,
                pixel.peak.c_str());
    std::fflush(stdout);
    // The print sizes' indexes run from A5 to A0.
    PrintBlurredSplit(session, "blur_split", 5 - blurPrint, 100, false);
    PrintBlurredSplit(session, "alpha_split", 5 - blurPrint, 25, true);
    reset = ResetPeakMemory();
    const Timed pieces = QuorvexizeSeconds(work);
    std::printf("quorvexize pieces=%d seconds=%.3f%s\n", pieces.count, pieces.seconds,
                PeakText(reset).c_str());
    std::fflush(stdout);
    if (resize > 0) {
        const Timed resized = ResizeSeconds(work, resize);
        std::printf("resize pictures=%d megapixels=12 seconds=%.3f%s\n", resized.count,
                    resized.seconds, resized.peak.c_str());
        std::fflush(stdout);
    }

    const std::string prepared = work + "metapixel/";
    if (OnPath("metapixel-prepare")) {
        ForceDirectories(prepared);
        const std::optional<double> theirs =
            RunSeconds({"metapixel-prepare", "--width=48", "--height=48", folder, prepared});
        if (theirs)
            std::printf("metapixel_prepare seconds=%.3f ratio=%.1f\n", *theirs, *theirs / ours);
        else
            std::fprintf(stderr, "metapixel-prepare failed\n");
        std::fflush(stdout);
        if (theirs && OnPath("metapixel")) {
            const std::optional<double> mosaic =
                RunSeconds({"metapixel", "-l", prepared, "-w", "48", "-h", "48", "-s", "1",
                            "--metapixel", scaledSource, work + "metapixel.jpg"});
            if (mosaic)
                std::printf("metapixel_run seconds=%.3f ratio=%.2f\n", *mosaic,
                            *mosaic / run.seconds);
            else
                std::fprintf(stderr, "metapixel failed\n");
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
