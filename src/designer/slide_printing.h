#pragma once

// "Print Slide(s)": one selected slide goes to the print dialog; two or more print as contact
// sheets on the printer the user chooses, with progress, while the slide list stays locked.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace parvello {

class LongOperations;
class OptionsPage;
class Printing;
class Progress;
class SlideListModel;
class ThumbnailView;

class SlidePrinting : public QObject {
    Q_OBJECT
public:
    SlidePrinting(SlideListModel& model, ThumbnailView* view, OptionsPage* options,
                  LongOperations& operations, Progress& progress, Printing& printing,
                  QWidget* window, std::function<void(const QString&)> error);

    // aPrintExecute.
    void printSelected();

private:
    void printOne(int row);
    void printSheets(const QList<int>& rows);

    SlideListModel& m_model;
    ThumbnailView* m_view;
    OptionsPage* m_options;
    LongOperations& m_operations;
    Progress& m_progress;
    Printing& m_printing;
    QWidget* m_window;
    std::function<void(const QString&)> m_error;
};

} // namespace parvello
