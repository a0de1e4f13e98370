#pragma once

// "Print": one picture on one page with margins in inches, one of nine positions, one of four
// size modes and a gamma correction, with a preview of the page that follows every change.
// The seven texts and the dialog's place come back in the next run.

#include "imaging/picture.h"
#include "output/printing/print_placement.h"

#include <QDialog>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

namespace parvello {

class IniFile;
class PrinterSetup;

class PicturePrintDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize PreviewSize{381, 398};

    // `error` shows why a page was not printed; a message box when not given.
    PicturePrintDialog(PrinterSetup& setup, IniFile& settings,
                       std::function<void(const QString&)> error = {}, QWidget* parent = nullptr);
    ~PicturePrintDialog() override;

    // The picture printed and previewed (the picture source).
    void setPicture(const Picture& picture);
    // The placement as the controls say now.
    PrintLayout layout() const;
    // The preview as last drawn.
    QImage previewImage() const { return m_preview; }

    void accept() override;
    void done(int result) override;

    QLineEdit* Edit1; // top
    QLineEdit* Edit2; // left
    QLineEdit* Edit3; // right
    QLineEdit* Edit4; // bottom
    QLineEdit* Edit5; // specified width
    QLineEdit* Edit6; // specified height
    QLineEdit* Edit7; // gamma
    QComboBox* ComboBox1;
    QButtonGroup* positions;
    QLabel* ImageEnView1;
    QAbstractButton* Button3; // "Printer Setup"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void sizeModeChanged();
    void printpreview();
    void restoreSettings();
    void saveSettings();
    int screenDpi() const;

    PrinterSetup& m_setup;
    IniFile& m_settings;
    std::function<void(const QString&)> m_error;
    Picture m_picture;
    QImage m_preview;
    QList<QWidget*> m_sizeControls;
};

} // namespace parvello
