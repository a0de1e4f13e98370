#pragma once

// The notice shown when the designer starts: it says that the program now waits in the
// notification area. When it closes it remembers whether to appear at the next start.

#include <QDialog>

class QCheckBox;

namespace parvello {

class IniFile;

class StartupNotice : public QDialog {
    Q_OBJECT
public:
    explicit StartupNotice(IniFile& settings, QWidget* parent = nullptr);

    // The four lines, each exactly as shown.
    static QStringList lines();

    QCheckBox* dontShowAgain() const { return m_dontShowAgain; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    IniFile& m_settings;
    QCheckBox* m_dontShowAgain;
};

} // namespace parvello
