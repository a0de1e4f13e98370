/*
 * Runs the PDF tools on a finished brochure and turns their output into JSON objects, text or a
 * picture. The constructor reads the structure once and the lookups work on that copy, while the
 * other checks start a program at each call, so the file must stay in place and unchanged.
 */
#include "pdf_check.h"

#include "imaging/codec.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <QJsonDocument>
#include <fstream>
#include <sstream>

namespace parvello::test {

PdfCheck::PdfCheck(std::filesystem::path pdf) : m_pdf(std::move(pdf)) {
    const ProgramRun run = runProgram({"qpdf", "--json=2", m_pdf.string()});
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    // Element 0 of the "qpdf" array describes the format; the objects are in element 1. Output
    // that isn't JSON leaves the members empty, with no error.
    m_objects = json["qpdf"].toArray().at(1).toObject();
    m_trailer = m_objects["trailer"].toObject()["value"].toObject();
    m_outlines = json["outlines"].toArray();
}

bool PdfCheck::checksClean() const {
    // qpdf's exit code is also non-zero for mere warnings, so these fail too.
    return runProgram({"qpdf", "--check", m_pdf.string()}).exitCode == 0;
}

QJsonObject PdfCheck::object(const QString& reference) const {
    const QJsonObject entry = m_objects["obj:" + reference].toObject();
    return entry.contains("stream") ? entry["stream"].toObject()["dict"].toObject()
                                    : entry["value"].toObject();
}

QJsonObject PdfCheck::info() const {
    return object(m_trailer["/Info"].toString());
}

std::vector<QJsonObject> PdfCheck::pages() const {
    const QJsonObject root = object(m_trailer["/Root"].toString());
    std::vector<QJsonObject> pages;
    // Each kid is taken for a page, which requires a page tree without intermediate nodes.
    for (const QJsonValue kid : object(root["/Pages"].toString())["/Kids"].toArray())
        pages.push_back(object(kid.toString()));
    return pages;
}

std::vector<std::pair<QString, QJsonObject>> PdfCheck::images(const QJsonObject& page) const {
    std::vector<std::pair<QString, QJsonObject>> images;
    const QJsonObject xobjects = page["/Resources"].toObject()["/XObject"].toObject();
    for (auto it = xobjects.begin(); it != xobjects.end(); ++it)
        images.emplace_back(it.key(), object(it.value().toString()));
    return images;
}

std::string PdfCheck::contents() const {
    TempDir dir;
    const auto qdf = dir / "plain.pdf";
    runProgram({"qpdf", "--qdf", "--object-streams=disable", m_pdf.string(), qdf.string()});
    std::ifstream in(qdf, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Picture PdfCheck::render(int page, int dpi) const {
    TempDir dir;
    const auto prefix = dir / "page";
    const std::string number = std::to_string(page);
    // With -singlefile pdftoppm adds no page number to the name, hence page.png below.
    runProgram({"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), "-f", number, "-l",
                number, m_pdf.string(), prefix.string()});
    const Result<Bytes> bytes = readFileBytes(dir / "page.png");
    // A failed rendering yields an empty picture, which the caller notices by its size.
    if (!bytes)
        return {};
    Result<Picture> picture = decodePicture(*bytes);
    return picture ? std::move(*picture) : Picture{};
}

std::string PdfCheck::text() const {
    return runProgram({"pdftotext", "-layout", m_pdf.string(), "-"}).out;
}

} // namespace parvello::test
