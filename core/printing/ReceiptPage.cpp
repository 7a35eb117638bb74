/*
 * Builds receipt pages: texts are added in the receipt font family, and the shop name is centred
 * by its GBK byte length. lowestY gives the deepest text position that a page holds.
 */
#include "printing/ReceiptPage.h"

#include "services/SystemParameters.h"
#include "text/Gbk.h"

#include <algorithm>

namespace kirn::printing {

QString receiptFontFamily()
{
    return QStringLiteral("宋体");
}

void ReceiptPage::add(int x, int y, TextStyle style, const QString &text)
{
    texts.append({x, y, receiptFontFamily(), style.pointSize, style.bold, style.underline, text});
}

int ReceiptPage::lowestY() const
{
    // Starting at 0 means texts at negative y never lower the result.
    int lowest = 0;
    for (const PositionedText &t : texts)
        lowest = std::max(lowest, t.y);
    return lowest;
}

ShopTexts ShopTexts::fromParameters(const SystemParameters &parameters)
{
    return {parameters.shopName, parameters.shopTel, parameters.shopAddress, parameters.printFootTitle};
}

int centredX(const QString &text, int unitsPerByte, int lineWidth)
{
    // C++ division truncates toward zero, as the layouts ask.
    return (lineWidth - unitsPerByte * gbk::byteLength(text)) / 2;
}

ReceiptPage pageWithShopHeader(const QString &jobName, const QString &shopName, int lineWidth)
{
    ReceiptPage page;
    page.jobName = jobName;
    page.lineWidth = lineWidth;
    page.add(centredX(shopName, 15, lineWidth), 1, TextStyle::boldUnderlined(10), shopName);
    return page;
}

} // namespace kirn::printing
