#pragma once

// Mailing the selected slides: each becomes a picture file in the user's private mail folder,
// and the user's mail program opens a new message with them attached and their labels in the
// body. The files stay for a day, since the mail program reads them after we hand them over.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

namespace parvello {

class BusyCursor;
class SlideEditing;
class SlideListModel;
class ThumbnailView;
class XdgEmail;

class SlideMailing : public QObject {
    Q_OBJECT
public:
    SlideMailing(SlideListModel& model, ThumbnailView* view, SlideEditing& editing,
                 BusyCursor& cursor, std::filesystem::path folder,
                 std::function<void(const QString&)> error, QObject* parent = nullptr);

    const std::filesystem::path& folder() const { return m_folder; }

    // btnmailClick. Nothing happens without a selection.
    void mailSelected();
    // Deletetemporaryfiles1Click: empties the mail folder.
    void deleteTemporaryFiles();
    // Removes the files of mailings older than a day.
    void removeOldFiles();

signals:
    // The mail program has the message, or `failure` says why not.
    void mailed(const QString& failure);

private:
    QString writeAttachments(const QList<int>& selected, std::string& body,
                             std::vector<std::filesystem::path>& files);

    SlideListModel& m_model;
    ThumbnailView* m_view;
    SlideEditing& m_editing;
    BusyCursor& m_cursor;
    std::filesystem::path m_folder;
    std::function<void(const QString&)> m_error;
    XdgEmail* m_mail;
};

} // namespace parvello
