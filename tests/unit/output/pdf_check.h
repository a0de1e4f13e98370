#pragma once

// Brochures as the PDF tools see them: qpdf's JSON for the structure, qpdf's uncompressed form
// for the page contents, pdftoppm for the rendered page, pdftotext for the text.

#include "imaging/picture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

namespace parvello::test {

class PdfCheck {
public:
    explicit PdfCheck(std::filesystem::path pdf);

    bool checksClean() const; // qpdf --check finds nothing
    const QJsonArray& outlines() const { return m_outlines; }
    // An object by reference ("12 0 R"): its value, or its stream's dictionary.
    QJsonObject object(const QString& reference) const;
    QJsonObject info() const;
    std::vector<QJsonObject> pages() const;
    // The image dictionaries drawn on a page, by resource name.
    std::vector<std::pair<QString, QJsonObject>> images(const QJsonObject& page) const;
    // Every page's content stream, uncompressed, in page order.
    std::string contents() const;
    Picture render(int page, int dpi = 72) const;
    std::string text() const;

private:
    std::filesystem::path m_pdf;
    QJsonObject m_objects;
    QJsonObject m_trailer;
    QJsonArray m_outlines;
};

} // namespace parvello::test
