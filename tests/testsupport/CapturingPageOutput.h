#pragma once

#include "printing/PageOutput.h"

#include <QList>
#include <QStringList>

namespace kirn::test {

// Keeps every page printed instead of printing it; a queued failure makes the next jobs fail,
// as a printer out of paper would.
class CapturingPageOutput final : public printing::PageOutput
{
public:
    printing::PrintResult print(const printing::ReceiptPage &page) override
    {
        if (!failures.isEmpty())
            return printing::PrintResult::failed(failures.takeFirst());
        pages.append(page);
        return printing::PrintResult::printed();
    }

    void failNext(const QString &why = QStringLiteral("打印机缺纸")) { failures.append(why); }
    const printing::ReceiptPage &lastPage() const { return pages.last(); }
    void clear() { pages.clear(); failures.clear(); }

    QList<printing::ReceiptPage> pages;  // printed pages, oldest first
    QStringList failures;                // reasons of the jobs that will fail next
};

// The texts of a page in drawing order.
inline QStringList textsOf(const printing::ReceiptPage &page)
{
    QStringList texts;
    for (const printing::PositionedText &t : page.texts)
        texts << t.text;
    return texts;
}

} // namespace kirn::test
