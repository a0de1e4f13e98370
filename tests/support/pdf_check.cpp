/*
 * Reads printed PDF files back through poppler's command line tools, so that tests can compare
 * page counts, text and rendered colours. The functions that open a PDF share one helper, which
 * starts a tool and returns its standard output, or an empty string on failure. Page count and
 * text come from that output, while a rendered page comes from the image file the tool leaves in a
 * temporary folder.
 */
#include "support/pdf_check.h"

#include "imaging/codec.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>

namespace parvello::test {

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString name(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

Picture solidPicture(int width, int height, Rgb colour) {
    Picture picture(width, height);
    picture.fill(colour);
    return picture;
}

bool nearColour(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

int pdfPageCount(const std::filesystem::path& pdf) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {name(pdf)}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::string pdfText(const std::filesystem::path& pdf) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-raw"), name(pdf), QStringLiteral("-")})
        .toStdString();
}

Picture pdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    TempDir dir;
    const QString number = QString::number(page);
    // -singlefile keeps the page number out of the file name, so the result is page.png whichever
    // page is asked for. A failure shows only as that file missing below.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), name(pdf),
         name(dir / "page")});
    auto picture = readPictureFile(dir / "page.png");
    return picture ? std::move(*picture) : Picture();
}

} // namespace parvello::test
