/*
 * Shows each designer question as a modal Qt dialog and translates the outcome into a plain value:
 * a path, a list, an enum or an optional. Cancelling gives an empty result or the choice that
 * changes nothing, so callers need no knowledge of Qt's dialog codes. The file dialogs take their
 * filters from the static lists, whose order counts, since the presentation dialogs preselect by
 * position. The only state kept between calls is the folder of the last pictures added.
 */
#include "designer/qt_designer_dialogs.h"

#include "ui/plain_message.h"
#include "ui/save_question.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace parvello {

namespace {

QString title() {
    return QStringLiteral("Parvello");
}

// The suffix that the chosen filter names, so a name typed without one gets the kind of file
// the user picked.
QString suffixOfFilter(const QString& filter) {
    // Captures the word after the first \"*.\": \"Video (*.mp4)\" gives mp4, and a filter with
    // several patterns, such as \"(*.jpg *.jpeg)\", gives only the first, jpg. The static pattern
    // is compiled once.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// The first entry is the union of all the entries after it, so a suffix added to one of them must
// be added there as well, or the combined filter hides such files.
QStringList QtDesignerDialogs::pictureFilters() {
    return {
        QStringLiteral("All graphics (*.tif *.tiff *.gif *.jpg *.jpeg *.jpe *.pcx *.bmp *.dib "
                       "*.rle *.ico *.cur *.png *.tga *.targa *.vda *.icb *.vst *.pix *.pbm *.pgm "
                       "*.ppm *.pnm)"),
        QStringLiteral("TIFF Bitmap (TIF;TIFF) (*.tif *.tiff)"),
        QStringLiteral("CompuServe Bitmap (GIF) (*.gif)"),
        QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe)"),
        QStringLiteral("PaintBrush (PCX) (*.pcx)"),
        QStringLiteral("Windows Bitmap (BMP;DIB;RLE) (*.bmp *.dib *.rle)"),
        QStringLiteral("Windows Icon (ICO) (*.ico)"),
        QStringLiteral("Windows Cursor (CUR) (*.cur)"),
        QStringLiteral("Portable Network Graphics (PNG) (*.png)"),
        QStringLiteral("Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX) (*.tga *.targa *.vda *.icb "
                       "*.vst *.pix)"),
        QStringLiteral("Portable Anymap (PBM;PGM;PPM;PNM) (*.pbm *.pgm *.ppm *.pnm)"),
    };
}

// presentationToOpen() preselects the entry at index 1, so moving the entries changes the default.
QStringList QtDesignerDialogs::openFilters() {
    return {QStringLiteral("Selfrun Parvello Presentation (*.exe)"),
            QStringLiteral("Parvello Presentation   (*.pvs)")};
}

// Index 1 is the default here too. Each entry names a single suffix, which becomes the default
// suffix of the dialog; PresentationFiles::save() then picks the writer by suffix, so a new kind
// of file needs a branch there.
QStringList QtDesignerDialogs::saveFilters() {
    return {QStringLiteral("Selfrun Parvello Presentation(*.exe)"),
            QStringLiteral("Parvello Presentation (*.pvs)"),
            QStringLiteral("PDF Brochure (*.pdf)"),
            QStringLiteral("Web Slide Show (*.html)"),
            QStringLiteral("Video (*.mp4)"),
            QStringLiteral("WebM Video (*.webm)"),
            QStringLiteral("Animated GIF (*.gif)")};
}

QStringList QtDesignerDialogs::picturesToAdd(QWidget* parent) {
    QFileDialog dialog(parent, QCoreApplication::translate("DesignerDialogs", "Add New Slide"),
                       m_pictureFolder);
    dialog.setObjectName(QStringLiteral("opd"));
    // ExistingFiles lets the user pick several files at once, where ExistingFile in the open
    // dialog allows one.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setNameFilters(pictureFilters());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // The first file is enough to find the folder. A cancelled dialog has already returned, so it
    // leaves the remembered folder as it was.
    if (!files.isEmpty())
        m_pictureFolder = QFileInfo(files.first()).absolutePath();
    return files;
}

QString QtDesignerDialogs::presentationToOpen(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QCoreApplication::translate("DesignerDialogs", "Open slide show"),
                       folder);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(openFilters());
    // Presentation files are what most users keep, so their filter comes up first. The dialog
    // keeps its filters with runs of blanks folded, so the choice names its own copy.
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    // The second test guards first(), which must not be called on an empty list. The caller takes
    // an empty name as a cancelled dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDesignerDialogs::presentationToSave(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QCoreApplication::translate("DesignerDialogs", "Save slide Show"),
                       folder);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // AnyFile accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(saveFilters());
    const QString initial = dialog.nameFilters().at(1);
    dialog.selectNameFilter(initial);
    // Set by hand for the starting filter, because filterSelected reports only the user's own
    // picks. The suffix is added just to names typed without one: \"demo\" under the GIF filter
    // becomes \"demo.gif\", while \"demo.pdf\" keeps its ending under any filter.
    dialog.setDefaultSuffix(suffixOfFilter(initial));
    // The dialog is both sender and context, so the connection ends with it and the captured
    // reference cannot dangle.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(suffixOfFilter(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDesignerDialogs::recoverQuestion(int slides, const QDateTime& lastChange) {
    const QString date = QLocale().toString(lastChange, QLocale::ShortFormat);
    // One slide has its own sentence with the number written out, so %1 stands for the date there;
    // in the plural text it is the count and %2 the date.
    if (slides == 1)
        return QCoreApplication::translate(
                   "DesignerDialogs",
                   "Parvello closed without saving 1 slide (last change %1). Restore it?")
            .arg(date);
    // Each arg() fills the lowest marker left, so the count has to come before the date.
    return QCoreApplication::translate(
               "DesignerDialogs",
               "Parvello closed without saving %1 slides (last change %2). Restore them?")
        .arg(slides)
        .arg(date);
}

RecoverChoice QtDesignerDialogs::askRecover(QWidget* parent, int slides,
                                            const QDateTime& lastChange) {
    QMessageBox box(QMessageBox::Question, title(), recoverQuestion(slides, lastChange),
                    QMessageBox::NoButton, parent);
    QPushButton* restore = box.addButton(QCoreApplication::translate("DesignerDialogs", "&Restore"),
                                         QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QCoreApplication::translate("DesignerDialogs", "&Discard"),
                                         QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QCoreApplication::translate("DesignerDialogs", "&Later"),
                                       QMessageBox::RejectRole);
    // The visible texts carry an ampersand for the shortcut key; the accessible names give screen
    // readers the bare word.
    restore->setAccessibleName(QCoreApplication::translate("DesignerDialogs", "Restore"));
    discard->setAccessibleName(QCoreApplication::translate("DesignerDialogs", "Discard"));
    later->setAccessibleName(QCoreApplication::translate("DesignerDialogs", "Later"));
    box.setDefaultButton(restore);
    // Esc and closing the box count as Later, so neither can discard the slides.
    box.setEscapeButton(later);
    box.exec();
    // With buttons added by addButton(), the value exec() returns is not meaningful, so the
    // clicked button itself is compared.
    if (box.clickedButton() == restore)
        return RecoverChoice::Restore;
    if (box.clickedButton() == discard)
        return RecoverChoice::Discard;
    return RecoverChoice::Later;
}

UnsavedChoice QtDesignerDialogs::askUnsaved(QWidget* parent) {
    const auto answer = askToSaveChanges(
        parent, title(),
        QCoreApplication::translate("DesignerDialogs",
                                    "The presentation has changed since it was last saved. "
                                    "Save the changes?"));
    switch (answer) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    // Any answer other than Save or Discard counts as Cancel, so an unexpected one never drops
    // changes.
    default:
        return UnsavedChoice::Cancel;
    }
}

// No is the default button and also what Esc gives, so only a deliberate Yes quits.
bool QtDesignerDialogs::askQuit(QWidget* parent) {
    return QMessageBox::question(
               parent, title(),
               QCoreApplication::translate(
                   "DesignerDialogs", "There is no notification area to keep Parvello in while "
                                      "its window is closed. Quit Parvello?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QColor> QtDesignerDialogs::chooseColour(QWidget* parent, const QColor& initial) {
    const QColor colour = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour when cancelled; nullopt lets the caller keep its old
    // colour.
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

void QtDesignerDialogs::information(QWidget* parent, const QString& text) {
    plainMessage(parent, QMessageBox::Information, title(), text);
}

// Differs from information() only in the icon, which marks a failure instead of a notice.
void QtDesignerDialogs::error(QWidget* parent, const QString& text) {
    plainMessage(parent, QMessageBox::Critical, title(), text);
}

} // namespace parvello
