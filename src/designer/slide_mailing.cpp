/*
 * Writes the selected slides as picture files into the mail folder and hands them to XdgEmail as
 * attachments. Folder preparation and removal of old files come first, then writeAttachments fills
 * the body and the path list, and compose runs only when that succeeded. Its outcome arrives later
 * through the finished signal and leaves as mailed. A failure before compose goes to m_error
 * alone, without mailed.
 */
#include "designer/slide_mailing.h"

#include "designer/busy_cursor.h"
#include "designer/slide_editing.h"
#include "designer/slide_list_model.h"
#include "designer/thumbnail_view.h"
#include "output/mail/mail_folder.h"
#include "output/mail/mail_message.h"
#include "platform/mail/xdg_email.h"

#include <ctime>

namespace parvello {

namespace {

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

QString text(const Error& error) {
    return QString::fromStdString(error.message);
}

} // namespace

SlideMailing::SlideMailing(SlideListModel& model, ThumbnailView* view, SlideEditing& editing,
                           BusyCursor& cursor, std::filesystem::path folder,
                           std::function<void(const QString&)> error, QObject* parent)
    : QObject(parent), m_model(model), m_view(view), m_editing(editing), m_cursor(cursor),
      m_folder(std::move(folder)), m_error(std::move(error)), m_mail(new XdgEmail(this)) {
    // The two-argument arg() fills both places in one pass, so a percent sign in the failure text
    // is not taken for a place marker.
    connect(m_mail, &XdgEmail::finished, this, [this](const QString& failure) {
        if (!failure.isEmpty())
            m_error(tr("%1\nThe pictures are in the folder %2.")
                        .arg(failure, QString::fromStdString(m_folder.string())));
        emit mailed(failure);
    });
}

void SlideMailing::mailSelected() {
    const QList<int> selected = m_view->selectedRows();
    if (selected.isEmpty())
        return;
    if (Status ready = ensurePrivateFolder(m_folder); !ready) {
        m_error(text(ready.error()));
        return;
    }
    removeOldFiles();

    const int current = m_view->currentRow();
    // This changes the selection, so the selected rows and the current row are read before it.
    m_view->selectOnly(-1);
    std::string body;
    std::vector<std::filesystem::path> files;
    const QString failure = writeAttachments(selected, body, files);
    // A mailing that stops early sends nothing; the next one starts from an empty message.
    if (failure.isEmpty())
        m_mail->compose(body, files);
    // Only the current slide is selected again; a selection of several slides does not come back.
    if (current >= 0)
        m_editing.selectSlide(current);
    m_editing.showCount();
    if (!failure.isEmpty())
        m_error(failure);
}

QString SlideMailing::writeAttachments(const QList<int>& selected, std::string& body,
                                       std::vector<std::filesystem::path>& files) {
    std::vector<std::string> labels;
    int number = 0;
    // Each path is requested after the previous file has been written. A failure returns at once
    // and leaves the files written so far in the folder, where the age limit or
    // deleteTemporaryFiles clears them.
    for (const int row : mailingOrder(std::vector<int>(selected.begin(), selected.end()))) {
        const trslide& slide = m_model.slide(row);
        const std::filesystem::path path = freeAttachmentPath(
            m_folder, attachmentName(localNow(), ++number, slide.saveAsJpeg != 0));
        Picture picture;
        if (Status loaded = m_model.presentation().loadPicture(row, picture); !loaded)
            return text(loaded.error());
        auto bytes = attachmentBytes(std::move(picture), slide.saveAsJpeg != 0);
        if (!bytes)
            return text(bytes.error());
        if (Status written = writeFileAtomically(path, *bytes); !written)
            return text(written.error());
        labels.push_back(slide.label);
        files.push_back(path);
    }
    body = mailBody(labels);
    return {};
}

void SlideMailing::deleteTemporaryFiles() {
    // The lambda bounds the busy cursor: it ends with the deletion, before m_error shows a
    // message.
    const Status deleted = [this] {
        BusyScope busy(m_cursor);
        return deleteMailFiles(m_folder);
    }();
    if (!deleted)
        m_error(text(deleted.error()));
}

void SlideMailing::removeOldFiles() {
    // Old files that cannot go now will be tried again next time; nobody needs to hear of it.
    (void)deleteMailFilesOlderThan(m_folder, MailFileLifetime);
}

} // namespace parvello
