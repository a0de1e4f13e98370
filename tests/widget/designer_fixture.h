#pragma once

// A designer on a settings file of its own in a temporary folder, with scripted dialogs and
// picture files written by the program's own codecs.

#include "designer/designer_window.h"
#include "designer/slide_list_model.h"
#include "designer/thumbnail_view.h"
#include "editor/print/printing.h"
#include "fake_dialogs.h"
#include "imaging/codec.h"
#include "settings/ini_file.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace parvello::test {

// A picture that tells slides apart by its colour.
inline Picture colouredPicture(int width, int height, std::uint8_t seed) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {seed, static_cast<std::uint8_t>(255 - seed),
                              static_cast<std::uint8_t>((x + y) & 1 ? 40 : 60)});
    return picture;
}

class DesignerTest : public ::testing::Test {
protected:
    DesignerWindow& designer() {
        if (!m_window)
            m_window = makeWindow();
        return *m_window;
    }
    std::unique_ptr<DesignerWindow> makeWindow(Scanner* scanner = nullptr) {
        return std::make_unique<DesignerWindow>(
            DesignerServices{settings,
                             dialogs,
                             scanner,
                             dir / "parvello-play",
                             QString::fromStdString((dir / "help" / "index.html").string()),
                             false,
                             nullptr,
                             printing,
                             mailFolder,
                             {}});
    }
    // Ends the window as the program does: its destruction writes the settings.
    void closeDesigner() { m_window.reset(); }

    template <typename T> T* child(const char* name) {
        T* found = designer().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    SlideListModel& model() { return designer().model(); }
    ThumbnailView* mv() { return child<ThumbnailView>("mv"); }
    QString countText() { return child<QLabel>("lcount")->text(); }

    // Writes a PNG file whose first pixel's red channel is `seed`.
    QString writePicture(const std::string& name, int width, int height, std::uint8_t seed) {
        const std::filesystem::path path = dir / name;
        const Status written = writePictureFile(path, colouredPicture(width, height, seed));
        EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message);
        return QString::fromStdString(path.string());
    }
    // Adds slides "slide1.png" ... from files, each 40 + i pixels wide, with seed 10 × i.
    void addSlides(int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files.append(writePicture("slide" + std::to_string(i) + ".png", 40 + i, 30,
                                      static_cast<std::uint8_t>(10 * i)));
        designer().addFiles(files);
        ASSERT_EQ(model().count(), count);
    }
    std::vector<std::string> labels() {
        std::vector<std::string> result;
        for (int i = 0; i < model().count(); ++i)
            result.push_back(model().slide(i).label);
        return result;
    }
    // Each slide's label, full-size picture and thumbnail must name the same file.
    void expectInStep() {
        for (int i = 0; i < model().count(); ++i) {
            const std::string& label = model().slide(i).label;
            const int number = std::stoi(label.substr(5));
            auto full = model().presentation().picture(i);
            ASSERT_TRUE(full.ok());
            EXPECT_EQ((*full)->width(), 40 + number) << label;
            EXPECT_EQ((*full)->pixel(0, 0).r, 10 * number) << label;
            const Picture& thumbnail = model().presentation().thumbnail(i);
            const Rgb middle = thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2);
            EXPECT_EQ(middle.r, 10 * number) << label;
        }
    }

    TempDir dir;
    IniFile settings{dir / "parvello.ini"};
    // Null: no printing unless a test sets it.
    Printing* printing = nullptr;
    // Mailed slides go here rather than to the user's own folder.
    std::filesystem::path mailFolder = dir / "runtime" / "parvello" / "MySentitems";
    FakeDialogs dialogs;

private:
    std::unique_ptr<DesignerWindow> m_window;
};

} // namespace parvello::test
