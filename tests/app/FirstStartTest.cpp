// SPDX-License-Identifier: GPL-3.0-or-later
// The first start in a folder prepared by scripts/prepare-portable: the sample
// library and source are ready, and "Create !" makes a mosaic at once.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "mainwindow/QtEngineHost.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace {

struct Prepared {
    bool ok = false;
    std::string messages; ///< what the script told on stderr
};

/// Runs the preparation script into `folder` with the tools built beside the tests,
/// with `environment` (the test's own when empty).
Prepared PreparePortable(const std::string& folder, const QProcessEnvironment& environment = {})
{
    QProcess script;
    if (!environment.isEmpty())
        script.setProcessEnvironment(environment);
    script.start(QUORVEX_RESOURCES "/../scripts/prepare-portable",
                 {QString::fromStdString(folder),
                  QCoreApplication::applicationDirPath() + "/../resources/tools"});
    Prepared prepared;
    prepared.ok = script.waitForFinished(900000) && script.exitStatus() == QProcess::NormalExit &&
                  script.exitCode() == 0;
    prepared.messages = script.readAllStandardError().toStdString();
    std::cerr << prepared.messages;
    return prepared;
}

/// Starts the program in `root` and presses "Create !": the sample source and library
/// are chosen, and a mosaic is made and shown without a message.
void ExpectAMosaicAtFirstStart(const std::string& root, int leastPictures, const QString& shot)
{
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate({root, root}), StartUpResult::Ready);
    const std::string source = root + "/Pictures/Sample source.jpg";
    EXPECT_EQ(form.Text(Control::SourceFile), source);
    EXPECT_EQ(form.Text(Control::Library), "Sample");
    Engine& e = form.engine();
    EXPECT_EQ(e.SourceLoaded, 1);
    EXPECT_GE(e.LibraryCount, leastPictures);
    EXPECT_GT(e.CellsAcross, 0);
    EXPECT_TRUE(answerer.boxes.empty());

    form.show();
    Widget<QPushButton>(form, Control::Create)->click();
    QCoreApplication::processEvents();
    SaveScreenshot(form, shot);
    SavePicture(e.ResultBitmap, shot + "-mosaic");
    EXPECT_FALSE(e.EngineBusy);
    // The mosaic is made and shown; its file is written only with "Autosave", its log always.
    EXPECT_GT(e.ResultWidth, 0);
    EXPECT_EQ(e.ResultBitmap.Width(), e.ResultWidth);
    EXPECT_NE(form.host().ShownPicture(Control::ResultThumbnail), nullptr);
    EXPECT_TRUE(FileExists(root + "/Results/Sample source.log"));
    for (const auto& box : answerer.boxes)
        ADD_FAILURE() << "message: " << box.text;
}

/// Stand-ins for the package tools of a machine on which no picture package is
/// installed and whose package lists were never fetched, while another program holds
/// the package lock: apt-get fails unless it is told to wait for the lock. Installed
/// packages list the pictures this fixture makes.
class CleanMachine {
  public:
    CleanMachine()
    {
        std::filesystem::create_directories(Path("bin"));
        std::filesystem::create_directories(Path("pictures"));
        std::string stamps, photos;
        for (int i = 0; i < 6; ++i) {
            QImage stamp(96, 96, QImage::Format_ARGB32);
            stamp.fill(Qt::transparent);
            QPainter painter(&stamp);
            painter.setBrush(QColor::fromHsv(i * 60, 200, 200));
            painter.drawEllipse(10, 10, 76, 76);
            painter.end();
            const std::string file = Path("pictures/stamp" + std::to_string(i) + ".png");
            stamp.save(QString::fromStdString(file));
            stamps += file + "\n";
        }
        for (int i = 0; i < 3; ++i) {
            const std::string file = Path("pictures/photo" + std::to_string(i) + ".jpg");
            SaveJpeg(Bitmap24(600, 400, Rgb8{std::uint8_t(80 * i), 120, std::uint8_t(200 - 60 * i)}),
                     file, 90);
            photos += file + "\n";
        }
        WriteFileText(Path("files-tuxpaint-stamps-default"), stamps);
        WriteFileText(Path("files-mate-backgrounds"), photos);
        const std::string state = "state=" + Path("") + "\n";
        Tool("apt-cache", state + R"sh(
echo "$2:"
echo "  Installed: (none)"
if [ -f "$state/lists" ]; then echo "  Candidate: 1.0-1"; else echo "  Candidate: (none)"; fi
echo "  Version table:"
for i in $(seq 1 2000); do echo "     1.0-$i 500 http://deb.example bookworm/main amd64 Packages"; done
)sh");
        Tool("apt-get", state + R"sh(
echo "$*" >> "$state/apt-get.log"
if [[ " $* " != *" DPkg::Lock::Timeout="* ]]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
for a; do [ "$a" = update ] && touch "$state/lists"; done
if [[ " $* " == *" install "* ]]; then
  for a; do case $a in -*|install|DPkg::*) ;; *) touch "$state/installed-$a";; esac; done
fi
exit 0
)sh");
        Tool("dpkg-query", state + R"sh(
p=${@: -1}
[ -f "$state/installed-$p" ] || { echo "dpkg-query: no packages found matching $p" >&2; exit 1; }
case "$*" in *Status*) printf 'install ok installed';; *) printf '1.0-1';; esac
)sh");
        Tool("dpkg", state + R"sh(
shift
for p; do [ -f "$state/installed-$p" ] && [ -f "$state/files-$p" ] && cat "$state/files-$p"; done
exit 0
)sh");
        Tool("sudo", "[ \"$1\" = -n ] && shift\nexec \"$@\"\n");
    }

    std::string Path(const std::string& name) const { return folder_.File(name); }

    /// The test's environment with the stand-ins first on the PATH.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromStdString(Path("bin")) + ":" +
                                       environment.value("PATH"));
        return environment;
    }

  private:
    void Tool(const std::string& name, const std::string& body) const
    {
        const std::string file = Path("bin/" + name);
        WriteFileText(file, "#!/usr/bin/env bash\n" + body);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }

    TempFolder folder_;
};

} // namespace

TEST(FirstStart, SelectsTheSampleLibraryAndSourceAndCreatesAMosaic)
{
    TempFolder temp;
    const std::string root = temp.Path() + "portable";
    const Prepared prepared = PreparePortable(root);
    ASSERT_TRUE(prepared.ok) << prepared.messages;
    if (!FileExists(root + "/Libraries/Sample.lst") ||
        !FileExists(root + "/Pictures/Sample source.jpg"))
        GTEST_SKIP() << "no sample library and source could be made here:\n" << prepared.messages;
    ExpectAMosaicAtFirstStart(root, 100, "first-start");
}

TEST(FirstStart, ACleanMachineGetsThePicturePackagesAndMakesAMosaic)
{
    const CleanMachine machine;
    TempFolder temp;
    const std::string root = temp.Path() + "portable";
    const Prepared prepared = PreparePortable(root, machine.Environment());
    ASSERT_TRUE(prepared.ok) << prepared.messages;
    // The lists are fetched once, then every offered package is installed, each call
    // waiting for the lock.
    const std::string calls = ReadFileText(machine.Path("apt-get.log"));
    EXPECT_NE(calls.find("update"), std::string::npos) << calls;
    EXPECT_NE(calls.find("install"), std::string::npos) << calls;
    EXPECT_NE(calls.find("mate-backgrounds"), std::string::npos) << calls;
    ASSERT_TRUE(FileExists(root + "/Libraries/Sample.lst")) << prepared.messages;
    ExpectAMosaicAtFirstStart(root, 6, "first-start-clean-machine");
}
