/*
 * Builds a receipt's shop heading by starting from the parameter row's texts and overlaying each
 * non-blank text of the shop's Shop row.
 */
#include "printing/ShopReceiptTexts.h"

#include "app/AppContext.h"
#include "services/ShopDirectory.h"

namespace kirn::printing {

ShopTexts shopTextsOf(const QSqlDatabase &db, const SystemParameters &parameters, const QString &shop)
{
    ShopTexts texts = ShopTexts::fromParameters(parameters);
    if (shop.trimmed().isEmpty())
        return texts;
    const auto found = services::ShopDirectory(db).find(shop, nullptr);
    // A failed read (outer empty) and a shop without a row (inner empty) both keep the parameter
    // texts.
    if (!found || !*found)
        return texts;
    const services::ShopRecord &row = **found;
    auto take = [](QString &text, const QString &own) {
        // A text of only blanks counts as empty and leaves the parameter text in place.
        if (!own.trimmed().isEmpty())
            text = own;
    };
    take(texts.name, row.name);
    take(texts.tel, row.tel);
    take(texts.address, row.address);
    take(texts.footer, row.footer);
    return texts;
}

ShopTexts receiptShopTexts(const AppContext &context, const QString &recordShop)
{
    const QString shop = recordShop.trimmed().isEmpty() ? context.parameters().pointId : recordShop;
    return shopTextsOf(context.database(), context.parameters(), shop);
}

} // namespace kirn::printing
