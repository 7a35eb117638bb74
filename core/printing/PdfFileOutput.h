#pragma once

#include "printing/PageOutput.h"

namespace kirn::printing {

// Paints pages into a PDF file on receipt paper, through the same QPrinter painting as the
// default printer; each job replaces the file.
class PdfFileOutput final : public PageOutput
{
public:
    explicit PdfFileOutput(QString filePath) : m_filePath(std::move(filePath)) {}

    const QString &filePath() const { return m_filePath; }
    PrintResult print(const ReceiptPage &page) override;

private:
    QString m_filePath;
};

} // namespace kirn::printing
