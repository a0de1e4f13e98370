#pragma once

// "Hidden text": reads and writes text hidden in the lowest bits of the picture. The dialog has
// no OK or Cancel: "Write" changes the picture at once and the close box ends it.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace parvello {

// What the dialog does to the editor's picture.
struct HiddenTextAccess {
    // The room the dialog shows.
    std::function<long long()> capacity;
    // The hidden bytes; none when the picture holds none.
    std::function<std::vector<std::uint8_t>()> read;
    // Hides the bytes; refusing text that does not fit is the writer's task.
    std::function<void(const std::vector<std::uint8_t>&)> write;
};

class HiddenTextDialog : public QDialog {
    Q_OBJECT
public:
    HiddenTextDialog(HiddenTextAccess access, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void Button1Click();
    void Button2Click();

    HiddenTextAccess m_access;
};

} // namespace parvello
