/*
 * Puts the editor's requests for a file name, a decision or a notice in front of the user as Qt
 * dialogs. Each filter list is kept as one string of alternating captions and patterns and
 * converted to Qt's form on every call. The open dialog joins the entries, while the save dialog
 * also reads the chosen entry back to complete a name typed without an extension. Both file
 * methods give an empty string when no file was settled on, so callers must test for that first.
 */
#include "editor/qt_editor_dialogs.h"

#include "ui/plain_message.h"
#include "ui/save_question.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace parvello {

namespace {

const QString Title = QStringLiteral("Parvello Image Editor");

// "Caption|patterns|Caption|patterns..." as Qt name filters, "Caption (patterns)".
QStringList toNameFilters(const QString& list) {
    const QStringList parts = list.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over whole pairs, so a last caption without patterns is dropped instead of being read
    // past the end. "TIFF|*.tif;*.tiff" gives "TIFF (*.tif *.tiff)", since Qt separates patterns
    // by spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

} // namespace

QStringList openPictureFilters() {
    return toNameFilters(QStringLiteral(
        "All graphics|*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.wmf;*.emf;*.ico;*.cur;"
        "*.avi|JPEG Bitmap (JPG;JPEG)|*.jpg;*.jpeg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap "
        "(TIF;TIFF)|*.tif;*.tiff|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|"
        "Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Enhanced Windows Metafile (EMF)|"
        "*.emf|Windows Metafile (WMF)|*.wmf|Icon resource (ICO)|*.ico|Cursor Resource (CUR)|"
        "*.cur|Video for Windows (AVI)|*.avi|Targa and Portable Anymap (TGA;PNM;PPM;PGM;PBM)|"
        "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pnm;*.ppm;*.pgm;*.pbm"));
}

// Keep one pattern per entry: extensionOfFilter sees only the last pattern of an entry.
QStringList savePictureFilters() {
    return toNameFilters(QStringLiteral(
        "JPEG Bitmap (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap (TIF)|*.tif|"
        "PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|Windows Bitmap (BMP)|"
        "*.bmp|OS/2 Bitmap (BMP)|*.bmp"));
}

QString extensionOfFilter(const QString& filter) {
    // Anchored to the closing bracket at the end, so a caption's own "(JPG)" is passed over.
    // "(*.jpg *.jpeg)" would give ".jpeg", and a filter ending in "*.*" gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.\\w+)\\)$"));
    const auto match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString QtEditorDialogs::pictureToOpen(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Open"), QString(),
                                        openPictureFilters().join(QStringLiteral(";;")));
}

QString QtEditorDialogs::pictureToSave(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, QObject::tr("Save as"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(savePictureFilters());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().constFirst();
    // A name typed without an extension takes the chosen filter's, so the picture can be written.
    if (QFileInfo(name).suffix().isEmpty()) {
        // The dialog could only ask about the name as typed. "photo" may have been free while
        // "photo.jpg" exists, so the completed name is checked again here; any answer but Yes ends
        // like a cancel.
        name += extensionOfFilter(dialog.selectedNameFilter());
        if (QFileInfo::exists(name) &&
            plainMessage(parent, QMessageBox::Question, QObject::tr("Save as"),
                         QObject::tr("%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(name).fileName()),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return {};
    }
    return name;
}

SaveChoice QtEditorDialogs::askSaveChanges(QWidget* parent) {
    const auto answer =
        askToSaveChanges(parent, Title, QObject::tr("The picture has changed. Save the changes?"));
    if (answer == QMessageBox::Save)
        return SaveChoice::Save;
    if (answer == QMessageBox::Discard)
        return SaveChoice::Discard;
    // Whatever is neither Save nor Discard counts as Cancel, so changes are dropped only on an
    // explicit answer.
    return SaveChoice::Cancel;
}

void QtEditorDialogs::information(QWidget* parent, const QString& text) {
    plainMessage(parent, QMessageBox::Information, Title, text);
}

void QtEditorDialogs::error(QWidget* parent, const QString& text) {
    plainMessage(parent, QMessageBox::Critical, Title, text);
}

} // namespace parvello
